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

// On the main thread, before the loop runs (--follow): a target whose main
// context is gone, because its script ended or crashed and its inspector now
// holds the process until the debugger disconnects, is disconnected (the
// front-end shows its notice), so that the process ends and a restart loop
// around it goes on to the next run. Without this the window stays on such a
// target, as Chromium's does, for a look at what it left.
void let_finished_targets_go(const InspectorUi& ui);

// On the main thread, before the loop runs, when threads of the program's own
// run beside the loop until the process ends (the writer of the information
// lines, the --follow watcher): the end of the process then skips the
// process-exit routines, since such a thread may be stopped holding a lock
// they wait for (with Wine, a wait that ends in a kill).
void expect_thread_beside_loop(const InspectorUi& ui);

// Runs the event loop until the window is closed, then ends the process with
// status 0. Never returns.
[[noreturn]] void run_inspector_event_loop(InspectorUi ui);
