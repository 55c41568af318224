#include "window/gtk/web_process_sandbox.h"

#include <cstdlib>
#include <cstring>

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

// Starts bubblewrap with the namespaces the web process gets, on a command
// that does nothing. Returns why it could not, or an empty text.
std::string sandbox_start_failure() {
    const char* argv[] = {bubblewrap, "--ro-bind", "/", "/", "--unshare-all", "--die-with-parent", "true", nullptr};
    gchar* error_output = nullptr;
    gint status = 0;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                      nullptr, &error_output, &status, &error)) {
        std::string reason = std::string("cannot start ") + bubblewrap + ": " + error->message;
        g_error_free(error);
        return reason;
    }
    std::string reason;
    if (!g_spawn_check_wait_status(status, &error)) {
        reason = first_line(error_output);
        if (reason.empty()) reason = std::string(bubblewrap) + ": " + error->message;
        g_error_free(error);
    }
    g_free(error_output);
    return reason;
}

}  // namespace

std::string confine_web_process(WebKitWebContext* context) {
    std::string failure = sandbox_start_failure();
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
