#include <gtest/gtest.h>

#include "window/loop_event.h"
#include "window/start_address.h"

namespace {

TEST(WindowTitle, IsTheExactText) {
    EXPECT_EQ(inspector_window_title, "tarnix \xE2\x80\x94 script inspector");
    EXPECT_EQ(inspector_window_title.size(), 27u);
}

TEST(StartAddress, HttpFormForWebView2) {
    struct Case {
        const char* frontend_url;
        const char* expected;
    };
    const Case cases[] = {
        {"http://devtools.localhost/js_app.html?ws=h:1/t&experiments=true&v8only=true",
         "http://devtools.localhost/js_app.html?ws=h:1/t&experiments=true&v8only=true"},
        {"devtools://localhost/js_app.html?ws=h:1/t", "http://devtools.localhost/js_app.html?ws=h:1/t"},
        {"DEVTOOLS://localhost/js_app.html", "DEVTOOLS://localhost/js_app.html"},
        {"Devtools://localhost/js_app.html", "Devtools://localhost/js_app.html"},
        {"http://x/?u=devtools://y", "http://x/?u=devtools://y"},
        {"devtools://a/?u=devtools://b", "http://devtools.a/?u=devtools://b"},
        {"devtools", "devtools"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(http_form_start_address(c.frontend_url), c.expected) << c.frontend_url;
}

TEST(StartAddress, SchemeFormForWebKit) {
    EXPECT_EQ(scheme_form_start_address("http://devtools.localhost/js_app.html?ws=h:1/t"),
              "devtools://localhost/js_app.html?ws=h:1/t");
    EXPECT_EQ(scheme_form_start_address("devtools://localhost/js_app.html"), "devtools://localhost/js_app.html");
    EXPECT_EQ(scheme_form_start_address("http://127.0.0.1:8000/inspector.html?ws=h:1/t"),
              "http://127.0.0.1:8000/inspector.html?ws=h:1/t");
    EXPECT_EQ(scheme_form_start_address("HTTP://devtools.localhost/"), "HTTP://devtools.localhost/");
}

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
