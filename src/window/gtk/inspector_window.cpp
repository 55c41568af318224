// The Linux inspector window: GTK and WebKitGTK live in a module opened here,
// on demand, so that print mode never loads them.
#include "window/inspector_window.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "base/background_stdout.h"
#include "base/internal_failure.h"
#include "window/gtk/host_module_abi.h"
#include "window/gtk/inspector_ui_state.h"
#include "window/start_address.h"

namespace {

constexpr const char* window_failure = "failed to create inspector window";
constexpr const char* webview_failure = "failed to create webview";

// The module sits beside the executable in the build folder, and in
// lib/tarnix_inspector/ beside bin/ once installed. /proc/self/exe names the
// executable's real path, so a symlink to it elsewhere still finds the module.
// When neither file is there, the installed place is the one the report names.
std::string module_path() {
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return tarnix_gtk_module_file;
    const std::string exe(buffer, static_cast<std::size_t>(length));
    const std::string folder = exe.substr(0, exe.rfind('/'));
    const std::string beside = folder + "/" + tarnix_gtk_module_file;
    if (::access(beside.c_str(), F_OK) == 0) return beside;
    const std::string prefix = folder.substr(0, folder.rfind('/'));
    return prefix + "/" + tarnix_gtk_installed_folder + "/" + tarnix_gtk_module_file;
}

std::string last_dl_error() {
    const char* text = ::dlerror();
    return text ? text : "unknown dynamic loader failure";
}

}  // namespace

Result<InspectorUi> open_inspector_window(const std::string& frontend_url) {
    // GTK belongs to the thread the process started on.
    if (::gettid() != ::getpid()) internal_failure("the inspector window is opened on the main thread");
    // GTK cannot be unloaded again: the module stays for the whole process.
    void* module = ::dlopen(module_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return wrap_error(error_from_message(last_dl_error()), window_failure);
    auto open = reinterpret_cast<TarnixGtkOpen>(::dlsym(module, tarnix_gtk_open_symbol));
    if (!open) return wrap_error(error_from_message(last_dl_error()), window_failure);
    auto iterate = reinterpret_cast<TarnixGtkIterate>(::dlsym(module, tarnix_gtk_iterate_symbol));
    if (!iterate) return wrap_error(error_from_message(last_dl_error()), window_failure);

    auto navigate = reinterpret_cast<TarnixGtkNavigate>(::dlsym(module, tarnix_gtk_navigate_symbol));
    if (!navigate) return wrap_error(error_from_message(last_dl_error()), window_failure);

    auto let_go = reinterpret_cast<TarnixGtkLetFinishedTargetsGo>(
        ::dlsym(module, tarnix_gtk_let_finished_targets_go_symbol));
    if (!let_go) return wrap_error(error_from_message(last_dl_error()), window_failure);

    auto state = std::make_shared<InspectorUiState>();
    state->iterate = iterate;
    state->navigate = navigate;
    state->let_finished_targets_go = let_go;
    const TarnixGtkCallbacks callbacks = gtk_host_callbacks(*state);
    const std::string start_address = scheme_form_start_address(frontend_url);
    const std::string title(inspector_window_title);
    TarnixGtkOpenError error{};
    const int outcome = open(&callbacks, title.c_str(), start_address.c_str(), &error);
    rethrow_held_failure(*state);
    switch (outcome) {
        case tarnix_gtk_opened:
            return InspectorUi{std::move(state)};
        case tarnix_gtk_window_failed:
            return wrap_error(error_from_message(error.cause), window_failure);
        case tarnix_gtk_webview_failed:
            return wrap_error(error_from_message(error.cause), webview_failure);
        default:
            internal_failure("the window module reports one of its known outcomes");
    }
}

void request_navigation(const InspectorUi& ui, const std::string& frontend_url) {
    if (ui.state && ui.state->navigate) ui.state->navigate(scheme_form_start_address(frontend_url).c_str());
}

void let_finished_targets_go(const InspectorUi& ui) {
    if (ui.state && ui.state->let_finished_targets_go) ui.state->let_finished_targets_go();
}

// The loop ends the process with _exit: no exit routines run anyway.
void expect_thread_beside_loop(const InspectorUi&) {}

void run_inspector_event_loop(InspectorUi ui) {
    if (!ui.state || !ui.state->iterate) internal_failure("the event loop runs on an opened inspector window");
    InspectorUiState& state = *ui.state;
    deliver_host_event(state, LoopEventKind::started);
    // Each iteration dispatches one batch of GTK's events; the batch is over
    // when it returns, which is when an exit request takes effect.
    while (!loop_should_end(state.loop, false)) {
        state.iterate();
        rethrow_held_failure(state);
        deliver_host_event(state, LoopEventKind::main_events_cleared);
    }
    deliver_host_event(state, LoopEventKind::loop_ended);
    // Nothing is torn down: GTK and WebKit's own exit handlers would only slow
    // the end down, and the web processes leave when our connection closes.
    finish_background_stdout(background_stdout_end_wait);
    std::fflush(stdout);
    ::_exit(state.loop.mode.exit_status);
}
