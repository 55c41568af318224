#include "window/gtk/module/network_resource.h"

#include <string>

#include "window/gtk/module/page_bridge.h"
#include "window/host_bridge/host_decisions.h"
#include "window/host_bridge/page_reply.h"

namespace {

constexpr gsize chunk_bytes = 1u << 20;
constexpr guint web_timeout_seconds = 30;

struct Load {
    WebKitWebView* web_view;  // a reference of its own
    std::uint64_t id;
    std::int32_t stream_id;
    GInputStream* stream = nullptr;
    std::string carry;  // the start of a character cut at the end of the last chunk
    std::size_t total = 0;
};

void finish(Load* load, int status, int net_error, const char* net_error_name, const std::string& message) {
    if (!load->carry.empty() && net_error == 0) run_in_page(load->web_view, page_stream_script(load->stream_id, load->carry));
    run_in_page(load->web_view,
                page_answer_script(load->id, network_outcome_json(status, net_error, net_error_name, message)));
    if (load->stream) {
        g_input_stream_close_async(load->stream, G_PRIORITY_DEFAULT, nullptr, nullptr, nullptr);
        g_object_unref(load->stream);
    }
    g_object_unref(load->web_view);
    delete load;
}

struct NetError {
    int number;
    const char* name;
};

// Chromium's numbers for what GIO reports, as the front-end words its reports from them.
NetError net_error_for(const GError* error) {
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_FOUND: return {-6, "net::ERR_FILE_NOT_FOUND"};
        case G_IO_ERROR_PERMISSION_DENIED: return {-10, "net::ERR_ACCESS_DENIED"};
        case G_IO_ERROR_TIMED_OUT: return {-7, "net::ERR_TIMED_OUT"};
        case G_IO_ERROR_CONNECTION_REFUSED: return {-102, "net::ERR_CONNECTION_REFUSED"};
        case G_IO_ERROR_HOST_UNREACHABLE: return {-109, "net::ERR_ADDRESS_UNREACHABLE"};
        default: break;
        }
    }
    if (error->domain == G_RESOLVER_ERROR) return {-105, "net::ERR_NAME_NOT_RESOLVED"};
    if (error->domain == G_TLS_ERROR) return {-200, "net::ERR_CERT_INVALID"};
    return {-2, "net::ERR_FAILED"};
}

std::string too_big_message() { return "Larger than " + std::to_string(network_resource_max_bytes >> 20) + " MiB"; }

void fail(Load* load, GError* error) {
    const NetError net = net_error_for(error);
    finish(load, 404, net.number, net.name, "");
    g_error_free(error);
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
    const auto* data_bytes = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (size == 0) {
        g_bytes_unref(bytes);
        finish(load, 200, 0, "", "");
        return;
    }
    load->total += size;
    if (load->total > network_resource_max_bytes) {
        g_bytes_unref(bytes);
        finish(load, 404, -8, "net::ERR_FILE_TOO_BIG", too_big_message());
        return;
    }
    std::string text = std::move(load->carry);
    text.append(data_bytes, size);
    g_bytes_unref(bytes);
    const std::size_t whole = utf8_whole_prefix(text);
    load->carry = text.substr(whole);
    text.resize(whole);
    if (!text.empty()) run_in_page(load->web_view, page_stream_script(load->stream_id, text));
    g_input_stream_read_bytes_async(load->stream, chunk_bytes, G_PRIORITY_DEFAULT, nullptr, on_chunk, load);
}

void start_reading(Load* load, GInputStream* stream) {
    load->stream = stream;
    g_input_stream_read_bytes_async(load->stream, chunk_bytes, G_PRIORITY_DEFAULT, nullptr, on_chunk, load);
}

void on_file_opened(GObject* source, GAsyncResult* result, gpointer data) {
    auto* load = static_cast<Load*>(data);
    GError* error = nullptr;
    GFileInputStream* stream = g_file_read_finish(G_FILE(source), result, &error);
    if (!stream) {
        fail(load, error);
        return;
    }
    start_reading(load, G_INPUT_STREAM(stream));
}

// Only a regular file is read: a named pipe or a device could keep the read
// waiting for ever, or never end.
void on_file_found(GObject* source, GAsyncResult* result, gpointer data) {
    auto* load = static_cast<Load*>(data);
    GError* error = nullptr;
    GFileInfo* info = g_file_query_info_finish(G_FILE(source), result, &error);
    if (!info) {
        fail(load, error);
        return;
    }
    const GFileType type = g_file_info_get_file_type(info);
    const goffset size = g_file_info_get_size(info);
    g_object_unref(info);
    if (type != G_FILE_TYPE_REGULAR) {
        finish(load, 404, -2, "net::ERR_FAILED", "Not a file");
        return;
    }
    if (size < 0 || static_cast<std::uint64_t>(size) > network_resource_max_bytes) {
        finish(load, 404, -8, "net::ERR_FILE_TOO_BIG", too_big_message());
        return;
    }
    g_file_read_async(G_FILE(source), G_PRIORITY_DEFAULT, nullptr, on_file_opened, load);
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
        load->stream = stream;
        finish(load, static_cast<int>(status), -379, "net::ERR_HTTP_RESPONSE_CODE_FAILURE", "");
        return;
    }
    start_reading(load, stream);
}

}  // namespace

void load_network_resource(WebKitWebView* web_view, ResourceLoads& loads, std::uint64_t id,
                           const LoadNetworkResourceCall& call) {
    auto* load = new Load{WEBKIT_WEB_VIEW(g_object_ref(web_view)), id, call.stream_id, nullptr, {}, 0};
    const ResourceSource source = resource_source(call.url);
    if (const auto* refused = std::get_if<RefusedResource>(&source)) {
        finish(load, 400, refused->net_error, refused->net_error_name.c_str(), refused->message);
        return;
    }
    if (const auto* file = std::get_if<LocalFileResource>(&source)) {
        GFile* handle = g_file_new_for_path(file->path.c_str());
        g_file_query_info_async(handle, G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
                                G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT, nullptr, on_file_found, load);
        g_object_unref(handle);
        return;
    }
    const auto& web = std::get<WebResource>(source);
    SoupMessage* message = soup_message_new("GET", web.url.c_str());
    if (!message) {
        finish(load, 400, -300, "net::ERR_INVALID_URL", "Invalid URL");
        return;
    }
    if (!loads.session) loads.session = soup_session_new_with_options("timeout", web_timeout_seconds, nullptr);
    soup_session_send_async(loads.session, message, G_PRIORITY_DEFAULT, nullptr, on_web_reply, load);
    g_object_unref(message);
}
