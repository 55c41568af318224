// The watcher behind --follow: polls the inspector's target list from a thread
// of its own and, when the debuggee restarts, prints the address lines again
// and hands the new front-end address to the window. Shared by both
// platforms; the window layer only carries the address to its own thread.
#pragma once

#include <optional>
#include <string>

#include "discovery/target_selection.h"
#include "window/inspector_window.h"

struct FollowSetup {
    std::string inspector_address;                 // exactly as typed
    TargetFilter filter;
    WsTarget shown_ws_target;                      // what the window was opened on
    std::optional<std::string> frontend_override;  // the override variable, read once at start
    InspectorUi ui;
};

// Starts the watcher after the window is open. It owns everything it uses and
// is never joined: the process ends with the window, and the watcher with it,
// also in the middle of a poll.
void start_target_follower(FollowSetup setup);
