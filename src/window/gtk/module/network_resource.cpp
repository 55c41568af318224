/*
 * Loads a local file or a web address piece by piece and reports it to the host core under its
 * load number. Both entry points create a Load that is passed from callback to callback: a file is
 * opened and checked on a worker thread, a web request goes through the shared session, and both
 * meet in start_reading. From there on_chunk asks for one piece after another until the stream
 * ends, fails or the core wants no more. The Load is then freed, and nothing may touch it
 * afterwards.
 */
#include "window/gtk/module/network_resource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include <gio/gunixinputstream.h>

#include "window/host_bridge/host_actions.h"
#include "window/host_bridge/host_decisions.h"

namespace {

constexpr gsize chunk_bytes = 1u << 20;
// The idle limit is the session's own timeout and starts over with network activity; the total is
// a separate timer per load, so a peer sending one byte every 10 seconds passes the first but is
// stopped at 120.
constexpr guint web_idle_seconds = 20;
constexpr guint web_total_seconds = 120;
// Every load of the page may run at once: one slow peer never queues another's.
constexpr int web_connections = 64;

constexpr long proc_magic = 0x9fa0;
constexpr long sysfs_magic = 0x62656572;

// Owned by whichever asynchronous step is outstanding; the deadline timer only borrows it.
struct Load {
    HostCore* core;
    std::uint64_t number;
    GInputStream* stream = nullptr;
    GCancellable* cancel = g_cancellable_new();
    guint deadline = 0;       // the web load's whole time, as a GLib source
    bool timed_out = false;
};

// The timer goes first, because it would otherwise fire with a freed Load. The asynchronous close
// keeps its own reference to the stream, so dropping ours straight after is fine, and it gets no
// cancellable, so a load that was cancelled still closes its stream.
void free_load(Load* load) {
    if (load->deadline) g_source_remove(load->deadline);
    if (load->stream) {
        g_input_stream_close_async(load->stream, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
        g_object_unref(load->stream);
    }
    g_object_unref(load->cancel);
    delete load;
}

// Reports the outcome, then frees the load: callers must return without using it again.
void end(Load* load, const ResourceOutcome& outcome) {
    resource_end(*load->core, load->number, outcome);
    free_load(load);
}

// Chromium's numbers for what GIO reports, as the front-end words its reports from them.
ResourceOutcome outcome_for(const GError* error) {
    // Error codes are only unique within their domain, so the domain is checked before the code.
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_FOUND: return resource_failed(-6, "net::ERR_FILE_NOT_FOUND");
        case G_IO_ERROR_PERMISSION_DENIED: return resource_failed(-10, "net::ERR_ACCESS_DENIED");
        case G_IO_ERROR_TIMED_OUT:
        // Only on_deadline cancels a load, so a cancellation here means the total time ran out.
        case G_IO_ERROR_CANCELLED: return resource_failed(-7, "net::ERR_TIMED_OUT");
        case G_IO_ERROR_CONNECTION_REFUSED: return resource_failed(-102, "net::ERR_CONNECTION_REFUSED");
        case G_IO_ERROR_HOST_UNREACHABLE: return resource_failed(-109, "net::ERR_ADDRESS_UNREACHABLE");
        default: break;
        }
    }
    if (error->domain == G_RESOLVER_ERROR) return resource_failed(-105, "net::ERR_NAME_NOT_RESOLVED");
    if (error->domain == G_TLS_ERROR) return resource_failed(-200, "net::ERR_CERT_INVALID");
    return resource_failed(-2, "net::ERR_FAILED");
}

// Takes over the error, which is freed once its outcome has been worked out.
void fail(Load* load, GError* error) {
    const ResourceOutcome outcome = outcome_for(error);
    g_error_free(error);
    end(load, outcome);
}

void on_chunk(GObject* source, GAsyncResult* result, gpointer data) {
    auto* load = static_cast<Load*>(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (!bytes) {
        fail(load, error);
        return;
    }
    gsize size = 0;
    const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // An empty piece is how GIO marks the end of the stream, so an empty file succeeds without any
    // call to resource_bytes.
    if (size == 0) {
        g_bytes_unref(bytes);
        end(load, resource_succeeded());
        return;
    }
    const bool more = resource_bytes(*load->core, load->number, std::string_view(text, size));
    g_bytes_unref(bytes);
    if (!more) {
        free_load(load);  // answered already: past the limit
        return;
    }
    // The next read is requested only after the core has taken this piece, so reads never overlap
    // and a load holds at most one piece of up to 1 MiB here.
    g_input_stream_read_bytes_async(load->stream, chunk_bytes, G_PRIORITY_DEFAULT, load->cancel, on_chunk, load);
}

void start_reading(Load* load, GInputStream* stream) {
    load->stream = stream;
    g_input_stream_read_bytes_async(load->stream, chunk_bytes, G_PRIORITY_DEFAULT, load->cancel, on_chunk, load);
}

// ---- a file of this machine

struct OpenedFile {
    int fd = -1;
    ResourceOutcome refusal;  // when fd < 0
};

ResourceOutcome outcome_for_errno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return resource_failed(-6, "net::ERR_FILE_NOT_FOUND");
    case EACCES:
    case EPERM:
    case ELOOP: return resource_failed(-10, "net::ERR_ACCESS_DENIED");
    default: return resource_failed(-2, "net::ERR_FAILED");
    }
}

OpenedFile open_regular_file(const char* path) {
    // O_NOFOLLOW makes a link at the end of the path fail with ELOOP, which is reported as access
    // denied; O_NONBLOCK lets the open of a pipe without a writer return at once.
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OpenedFile{-1, outcome_for_errno(errno)};
    struct stat status {};
    struct statfs file_system {};
    if (fstat(fd, &status) != 0 || fstatfs(fd, &file_system) != 0) {
        // Saved first, since close may overwrite errno.
        const int error = errno;
        close(fd);
        return OpenedFile{-1, outcome_for_errno(error)};
    }
    // /proc and /sys files call themselves regular and empty, and read what they like.
    const long kind = static_cast<long>(file_system.f_type);
    if (!S_ISREG(status.st_mode) || kind == proc_magic || kind == sysfs_magic) {
        close(fd);
        return OpenedFile{-1, resource_not_a_file()};
    }
    // A file of exactly the limit still passes; a bigger one is refused before any byte is read.
    if (static_cast<std::uint64_t>(status.st_size) > network_resource_max_bytes) {
        close(fd);
        return OpenedFile{-1, resource_too_big()};
    }
    return OpenedFile{fd, {}};
}

// Runs on a worker thread and touches only the copied path; the Load stays with the thread that
// started it.
void open_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* opened = new OpenedFile(open_regular_file(static_cast<const char*>(data)));
    g_task_return_pointer(task, opened, nullptr);
}

void on_file_opened(GObject*, GAsyncResult* result, gpointer data) {
    auto* load = static_cast<Load*>(data);
    auto* opened = static_cast<OpenedFile*>(g_task_propagate_pointer(G_TASK(result), nullptr));
    if (!opened || opened->fd < 0) {
        end(load, opened ? opened->refusal : resource_failed(-2, "net::ERR_FAILED"));
        delete opened;
        return;
    }
    const int fd = opened->fd;
    delete opened;
    // A regular file never waits: reading it as it was opened is safe.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // TRUE hands the descriptor to the stream, which closes it when it is closed itself.
    start_reading(load, g_unix_input_stream_new(fd, TRUE));
}

// ---- an http or https address

gboolean on_deadline(gpointer data) {
    auto* load = static_cast<Load*>(data);
    // Returning G_SOURCE_REMOVE destroys this timer, so its number is cleared to keep free_load
    // from removing it a second time. The load is not freed here: the cancelled operation still
    // calls back, and that callback ends it.
    load->deadline = 0;
    load->timed_out = true;
    g_cancellable_cancel(load->cancel);
    return G_SOURCE_REMOVE;
}

void on_web_reply(GObject* source, GAsyncResult* result, gpointer data) {
    auto* load = static_cast<Load*>(data);
    GError* error = nullptr;
    GInputStream* stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (!stream) {
        fail(load, error);
        return;
    }
    SoupMessage* message = soup_session_get_async_result_message(SOUP_SESSION(source), result);
    const guint status = message ? soup_message_get_status(message) : 0;
    if (status < 200 || status >= 300) {
        // Stored so that free_load closes the unread body along with the load.
        load->stream = stream;
        end(load, ResourceOutcome{static_cast<int>(status), -379, "net::ERR_HTTP_RESPONSE_CODE_FAILURE", ""});
        return;
    }
    start_reading(load, stream);
}

// For "Accept: a/b\r\nX: 1" the first line stops at 11 and the next starts at 13; the last has no
// CR LF, so it stops at the size, 17, and the position moves to 19, which ends the loop. Lines
// without a colon or with an empty name are skipped, and a repeated name keeps its last value.
void add_header_lines(SoupMessage* message, const std::string& lines) {
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    std::size_t at = 0;
    while (at < lines.size()) {
        std::size_t stop = lines.find("\r\n", at);
        if (stop == std::string::npos) stop = lines.size();
        const std::string line = lines.substr(at, stop - at);
        at = stop + 2;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        gchar* name = g_strstrip(g_strndup(line.data(), colon));
        gchar* value = g_strstrip(g_strdup(line.c_str() + colon + 1));
        if (*name) soup_message_headers_replace(headers, name, value);
        g_free(name);
        g_free(value);
    }
}

}  // namespace

void read_local_file(HostCore& core, std::uint64_t load_number, const std::string& path) {
    auto* load = new Load{&core, load_number};
    GTask* task = g_task_new(nullptr, nullptr, on_file_opened, load);
    // The thread may run after the caller's string is gone, so the task owns a copy.
    g_task_set_task_data(task, g_strdup(path.c_str()), g_free);
    g_task_run_in_thread(task, open_in_thread);
    g_object_unref(task);
}

void start_web_load(ResourceLoads& loads, HostCore& core, std::uint64_t load_number, const std::string& url,
                    const std::string& headers) {
    auto* load = new Load{&core, load_number};
    SoupMessage* message = soup_message_new("GET", url.c_str());
    if (!message) {
        // An address libsoup can't parse is answered before this function returns, with no timer
        // or request started.
        end(load, ResourceOutcome{404, -300, "net::ERR_INVALID_URL", "Invalid URL"});
        return;
    }
    add_header_lines(message, headers);
    if (!loads.session) {
        loads.session = soup_session_new_with_options("timeout", web_idle_seconds, "max-conns", web_connections,
                                                      "max-conns-per-host", web_connections, nullptr);
    }
    // Covers the request and the reading of the body, as both use the same cancellable.
    load->deadline = g_timeout_add_seconds(web_total_seconds, on_deadline, load);
    soup_session_send_async(loads.session, message, G_PRIORITY_DEFAULT, load->cancel, on_web_reply, load);
    g_object_unref(message);
}
