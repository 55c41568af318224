/*
 * Turns each event into the loop's next mode and makes the first exit final. on_loop_event
 * rewrites the mode on every call, so once exit is in force deliver_loop_event hands it a copy;
 * otherwise the next event would put wait back.
 */
#include "window/loop_event.h"

void on_loop_event(const LoopEvent& event, void*, LoopMode& mode) {
    mode = LoopMode{LoopMode::Kind::wait, 0};
    if (event.kind == LoopEventKind::window_close_requested) mode = LoopMode{LoopMode::Kind::exit, 0};
}

void deliver_loop_event(LoopState& state, const LoopEvent& event) {
    if (state.exit_in_force) {
        LoopMode scratch = state.mode;
        on_loop_event(event, nullptr, scratch);
        return;
    }
    on_loop_event(event, nullptr, state.mode);
    if (state.mode.kind == LoopMode::Kind::exit) state.exit_in_force = true;
}

bool loop_should_end(const LoopState& state, bool inside_batch) { return state.exit_in_force && !inside_batch; }
