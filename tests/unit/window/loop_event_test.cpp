#include <gtest/gtest.h>

#include "window/loop_event.h"

namespace {

TEST(LoopEvent, OnlyCloseRequestEndsTheLoop) {
    for (LoopEventKind kind : {LoopEventKind::started, LoopEventKind::window_resized, LoopEventKind::window_moved,
                               LoopEventKind::window_focus_changed, LoopEventKind::keyboard_input,
                               LoopEventKind::files_dropped, LoopEventKind::redraw_requested,
                               LoopEventKind::main_events_cleared, LoopEventKind::loop_ended}) {
        LoopState state;
        deliver_loop_event(state, LoopEvent{kind});
        EXPECT_EQ(state.mode.kind, LoopMode::Kind::wait) << static_cast<int>(kind);
        EXPECT_FALSE(loop_should_end(state, false)) << static_cast<int>(kind);
    }
    LoopState state;
    deliver_loop_event(state, LoopEvent{LoopEventKind::window_close_requested});
    EXPECT_EQ(state.mode.kind, LoopMode::Kind::exit);
    EXPECT_EQ(state.mode.exit_status, 0);
    EXPECT_FALSE(loop_should_end(state, true)) << "the batch in progress is finished first";
    EXPECT_TRUE(loop_should_end(state, false));
}

TEST(LoopEvent, ExitStaysInForce) {
    LoopState state;
    deliver_loop_event(state, LoopEvent{LoopEventKind::window_close_requested});
    // Later events of the batch, a second close request and the final
    // notification all write wait, but only to a scratch copy.
    for (LoopEventKind kind : {LoopEventKind::main_events_cleared, LoopEventKind::window_close_requested,
                               LoopEventKind::redraw_events_cleared, LoopEventKind::loop_ended}) {
        deliver_loop_event(state, LoopEvent{kind});
        EXPECT_EQ(state.mode.kind, LoopMode::Kind::exit);
        EXPECT_EQ(state.mode.exit_status, 0);
    }
    LoopMode mode{LoopMode::Kind::exit, 7};
    on_loop_event(LoopEvent{LoopEventKind::redraw_requested}, nullptr, mode);
    EXPECT_EQ(mode.kind, LoopMode::Kind::wait) << "the handler itself always writes wait first";
}

}  // namespace
