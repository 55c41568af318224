// The executable's half of the GTK host: the loop state the window module's
// callbacks feed, and the failure a callback held for the main path.
#pragma once

#include <exception>

#include "window/gtk/host_module_abi.h"
#include "window/loop_event.h"

struct InspectorUiState {
    LoopState loop;
    // Raised inside a callback that GTK called: thrown again on the main path
    // once the dispatch has returned, never unwound through GTK's frames.
    std::exception_ptr held_failure;
    TarnixGtkIterate iterate = nullptr;  // from the module, once it is open
    TarnixGtkNavigate navigate = nullptr;  // likewise; set before any other thread sees the state
    TarnixGtkLetFinishedTargetsGo let_finished_targets_go = nullptr;  // likewise
};

// Callbacks over `state` for the module. Each catches whatever it raises and
// holds it in the state.
TarnixGtkCallbacks gtk_host_callbacks(InspectorUiState& state);

// Throws the held failure, if any, on the caller's path.
void rethrow_held_failure(InspectorUiState& state);

// Hands one event to the shared handler under the loop's rule.
void deliver_host_event(InspectorUiState& state, LoopEventKind kind);
