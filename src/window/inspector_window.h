// The inspector window: a native window whose whole client area is a web view
// showing the DevTools front-end, and the event loop that runs it.
#pragma once

#include <memory>
#include <string>

#include "base/result.h"

struct InspectorUiState;  // the platform's event loop, window and web view

struct InspectorUi {
    std::shared_ptr<InspectorUiState> state;
};

// Creates the event loop, the window and the web view, registers the devtools
// scheme and navigates to `frontend_url`. Must run on the main thread.
Result<InspectorUi> open_inspector_window(const std::string& frontend_url);

// From any thread: the window's own thread sends the web view to
// `frontend_url` (in the form the first navigation used) as soon as it gets to
// it. Does nothing once the window is gone.
void request_navigation(const InspectorUi& ui, const std::string& frontend_url);

// Runs the event loop until the window is closed, then ends the process with
// status 0. Never returns.
[[noreturn]] void run_inspector_event_loop(InspectorUi ui);
