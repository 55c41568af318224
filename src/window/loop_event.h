// The program's handler of the event loop and the loop's rule for ending: both
// window hosts (Win32 and GTK) deliver their events here, so when the process
// ends is decided in one place.
#pragma once

#include <cstdint>

enum class LoopEventKind {
    started,                 // the loop begins running
    window_close_requested,  // the user asked to close the window (close button, system menu)
    window_resized,
    window_moved,
    window_focus_changed,
    keyboard_input,
    files_dropped,
    files_hovered,
    input_method_text,
    other_window_event,
    device_event,
    main_events_cleared,     // batch notifications
    redraw_requested,
    redraw_events_cleared,
    loop_ended,              // the last event of the run
};

struct LoopEvent {
    LoopEventKind kind;
};

struct LoopMode {
    enum class Kind { wait, exit };
    Kind kind = Kind::wait;
    std::int32_t exit_status = 0;  // with exit
};

// Writes wait, then exit with status 0 for a close request. Looks at nothing
// else, allocates nothing. `loop` (access to the loop and its windows) is unused.
void on_loop_event(const LoopEvent& event, void* loop, LoopMode& mode);

// What the loop keeps between events: once exit has been requested it stays in
// force, and later events see only a scratch copy of the mode.
struct LoopState {
    LoopMode mode;
    bool exit_in_force = false;
};

// Hands one event to on_loop_event under the rule above.
void deliver_loop_event(LoopState& state, const LoopEvent& event);

// Whether the loop ends now: exit is in force and no batch of events is open.
bool loop_should_end(const LoopState& state, bool inside_batch);
