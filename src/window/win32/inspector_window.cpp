// The inspector window on Windows: the window shell's event loop and window,
// then the WebView2 web view in it; the loop runs until the window is closed.
#include "window/inspector_window.h"

#include "window/start_address.h"
#include "window/win32/follow_finished.h"
#include "window/win32/follow_navigation.h"
#include "window/win32/webview2_host.h"
#include "window/win32/window_settings_file.h"
#include "window/win32/window_shell.h"

struct InspectorUiState {
    WindowShell shell;   // the window procedure refers to it: it never moves
    WebViewHost web_view;
};

Result<InspectorUi> open_inspector_window(const std::string& frontend_url) {
    auto state = std::make_shared<InspectorUiState>();
    prepare_event_loop();
    state->shell.settings_path = window_settings_path();
    state->shell.remembered = read_window_settings(state->shell.settings_path);

    Result<void> window = open_window_shell(state->shell, inspector_window_title);
    if (!window) return std::move(window).error();

    Result<WebViewHost> web_view = create_web_view(state->shell, frontend_url);
    if (!web_view) {
        request_window_destruction(state->shell);
        // The window procedure may still be called until the process ends.
        new std::shared_ptr<InspectorUiState>(state);
        return std::move(web_view).error();
    }
    state->web_view = web_view.value();
    return InspectorUi{std::move(state)};
}

void request_navigation(const InspectorUi& ui, const std::string& frontend_url) {
    if (ui.state) post_navigation_request(ui.state->shell.window, frontend_url);
}

void let_finished_targets_go(const InspectorUi& ui) {
    // A runtime that refuses the script leaves the window as it is without --follow.
    if (ui.state && ui.state->web_view.webview) let_finished_targets_go(ui.state->web_view.webview);
}

void expect_thread_beside_loop(const InspectorUi& ui) {
    if (ui.state) ui.state->shell.end_by_termination = true;
}

void run_inspector_event_loop(InspectorUi ui) {
    // The process ends inside the loop; the state is never released.
    InspectorUiState& state = *ui.state;
    new std::shared_ptr<InspectorUiState>(std::move(ui.state));
    run_window_loop(state.shell);
}
