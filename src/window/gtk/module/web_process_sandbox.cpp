#include "window/gtk/module/web_process_sandbox.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where WebKitGTK runs bubblewrap from.
constexpr const char* bubblewrap = "/usr/bin/bwrap";

bool set_in_environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The first line of `text`, without trailing blanks.
std::string first_line(const char* text) {
    std::string line(text ? text : "");
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

// Waits for the probe; why the sandbox cannot start, or an empty text.
std::string sandbox_probe_failure(SandboxProbe& probe) {
    if (probe.pid == 0) return probe.failure;
    // Read to the end before waiting, so that bubblewrap never waits on a full pipe.
    std::string error_output;
    char buffer[512];
    for (;;) {
        const ssize_t length = ::read(probe.error_output, buffer, sizeof buffer);
        if (length > 0) {
            error_output.append(buffer, static_cast<std::size_t>(length));
        } else if (length == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(probe.error_output);
    int status = 0;
    while (::waitpid(probe.pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_spawn_close_pid(probe.pid);
    probe.pid = 0;
    GError* error = nullptr;
    if (g_spawn_check_wait_status(status, &error)) return probe.failure;
    probe.failure = first_line(error_output.c_str());
    if (probe.failure.empty()) probe.failure = std::string(bubblewrap) + ": " + error->message;
    g_error_free(error);
    return probe.failure;
}

}  // namespace

SandboxProbe start_sandbox_probe() {
    const char* argv[] = {bubblewrap, "--ro-bind", "/", "/", "--unshare-all", "--die-with-parent", "true", nullptr};
    SandboxProbe probe;
    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL);
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr, flags, nullptr, nullptr, &probe.pid,
                                  nullptr, nullptr, &probe.error_output, &error)) {
        probe.failure = std::string("cannot start ") + bubblewrap + ": " + error->message;
        g_error_free(error);
    }
    return probe;
}

std::string confine_web_process(WebKitWebContext* context, SandboxProbe& probe) {
    std::string failure = sandbox_probe_failure(probe);
    if (failure.empty()) webkit_web_context_set_sandbox_enabled(context, TRUE);
    return failure;
}

void skip_absent_accessibility_bus() {
    if (std::getenv("WEBKIT_A11Y_BUS_ADDRESS") || set_in_environment("AT_SPI_BUS_ADDRESS") ||
        set_in_environment("DBUS_SESSION_BUS_ADDRESS")) {
        return;
    }
    const std::string session_bus = std::string(g_get_user_runtime_dir()) + "/bus";
    if (g_file_test(session_bus.c_str(), G_FILE_TEST_EXISTS)) return;
    setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 0);
}
