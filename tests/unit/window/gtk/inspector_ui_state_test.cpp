// The executable's side of the GTK window module: what the module gets back
// for a request, how its events reach the loop, and that a failure raised
// inside a callback is held for the main path instead of unwinding into GTK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/embedded_assets.h"
#include "base/internal_failure.h"
#include "window/gtk/inspector_ui_state.h"

namespace {

// What one request was answered with. The texts are copied, but body keeps the reply's own pointer
// so that a test can compare addresses; calls shows whether the reply came exactly once.
struct Captured {
    int calls = 0;
    std::uint16_t status = 0;
    std::string reason_phrase;
    std::string headers_text;
    const unsigned char* body = nullptr;
    std::size_t body_size = 0;
};

// Has the signature the module's reply callback needs; request is the Captured that the test
// handed to answer_devtools as its last argument.
void capture(void* request, const TarnixGtkReply* reply) {
    auto& captured = *static_cast<Captured*>(request);
    ++captured.calls;
    captured.status = reply->status;
    captured.reason_phrase = reply->reason_phrase;
    captured.headers_text = reply->headers_text;
    captured.body = reply->body;
    captured.body_size = reply->body_size;
}

TEST(GtkHostCallbacks, AnswerRequestsFromTheEmbeddedTableInPlace) {
    const AssetEntry* page = embedded_asset_table.lookup("js_app.html");
    ASSERT_NE(page, nullptr);
    // An array of characters rather than a string literal, so sizeof gives 9 with no terminating
    // zero counted.
    static const unsigned char not_found[] = {'N', 'o', 't', ' ', 'F', 'o', 'u', 'n', 'd'};
    struct Case {
        const char* uri;
        std::uint16_t status;
        const char* reason_phrase;
        const char* headers_text;
        std::size_t body_size;
        const unsigned char* body;  // null: compare bytes with "Not Found"
    };
    // The query is not part of the lookup, and the bare root address gives the same page as
    // js_app.html. The unknown path is still answered, with a 404, so answer_devtools returns true
    // for it too.
    const Case cases[] = {
        {"devtools://localhost/js_app.html?ws=127.0.0.1:9229/x&v8only=true", 200, "OK",
         "content-type: text/html; charset=utf-8\n", page->data.size(), page->data.data()},
        {"devtools://localhost/", 200, "OK", "content-type: text/html; charset=utf-8\n", page->data.size(),
         page->data.data()},
        {"devtools://localhost/no/such/file.js", 404, "Not Found", "content-type: text/plain; charset=utf-8\n",
         sizeof not_found, nullptr},
    };
    InspectorUiState state;
    const TarnixGtkCallbacks callbacks = gtk_host_callbacks(state);
    for (const Case& c : cases) {
        Captured captured;
        EXPECT_TRUE(callbacks.answer_devtools(callbacks.context, "GET", c.uri, capture, &captured)) << c.uri;
        EXPECT_EQ(captured.calls, 1) << c.uri;
        EXPECT_EQ(captured.status, c.status) << c.uri;
        EXPECT_EQ(captured.reason_phrase, c.reason_phrase) << c.uri;
        EXPECT_EQ(captured.headers_text, c.headers_text) << c.uri;
        ASSERT_EQ(captured.body_size, c.body_size) << c.uri;
        if (c.body) {
            EXPECT_EQ(captured.body, c.body) << c.uri << ": the body must refer to the table, not a copy";
        } else {
            // The body is read after answer_devtools has returned, so the bytes of the 404 text
            // must outlive the call as well.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(captured.body), captured.body_size), "Not Found");
        }
    }
    EXPECT_FALSE(state.held_failure);
}

TEST(GtkHostCallbacks, OnlyTheCloseRequestEndsTheLoop) {
    const std::vector<LoopEventKind> others = {
        LoopEventKind::started,        LoopEventKind::window_resized,       LoopEventKind::window_focus_changed,
        LoopEventKind::keyboard_input, LoopEventKind::main_events_cleared,
    };
    InspectorUiState state;
    const TarnixGtkCallbacks callbacks = gtk_host_callbacks(state);
    // All these kinds go to one state, and the loop is asked after each, so a failure names the
    // kind that ended it.
    for (LoopEventKind kind : others) {
        callbacks.deliver_event(callbacks.context, static_cast<int>(kind));
        EXPECT_FALSE(loop_should_end(state.loop, false)) << "event kind " << static_cast<int>(kind);
    }
    callbacks.deliver_event(callbacks.context, static_cast<int>(LoopEventKind::window_close_requested));
    // An ordinary event and a second close request after the first must neither revive the loop
    // nor change its exit status of 0.
    callbacks.deliver_event(callbacks.context, static_cast<int>(LoopEventKind::main_events_cleared));
    callbacks.deliver_event(callbacks.context, static_cast<int>(LoopEventKind::window_close_requested));
    EXPECT_TRUE(loop_should_end(state.loop, false));
    EXPECT_EQ(state.loop.mode.exit_status, 0);
    EXPECT_FALSE(state.held_failure);
}

TEST(GtkHostCallbacks, FailureInsideACallbackIsHeldThenRaisedOnTheMainPath) {
    // The kinds lie on both sides of the accepted range. Each gets a fresh state, so a failure
    // held for one cannot make the check for the next pass.
    for (int kind : {-1, static_cast<int>(LoopEventKind::loop_ended) + 1, 1000}) {
        InspectorUiState state;
        const TarnixGtkCallbacks callbacks = gtk_host_callbacks(state);
        testing::internal::CaptureStderr();
        // Must return normally: nothing may unwind through the module's C frames.
        callbacks.deliver_event(callbacks.context, kind);
        // Fetching the text also ends the capture, so this comes before the checks, whose own
        // output would otherwise be at risk of being swallowed.
        const std::string notice = testing::internal::GetCapturedStderr();
        EXPECT_NE(notice.find("the window module delivers only known event kinds"), std::string::npos)
            << "kind " << kind << ": " << notice;
        ASSERT_TRUE(state.held_failure) << "kind " << kind;
        // Raising the failure also clears it: the first call throws, the second returns normally.
        // A main path that calls this after every turn of the loop thus reports one failure once.
        EXPECT_THROW(rethrow_held_failure(state), InternalFailure) << "kind " << kind;
        EXPECT_NO_THROW(rethrow_held_failure(state)) << "kind " << kind << ": raised once only";
        // A refused event leaves the loop running; ending the program is up to whoever catches the
        // failure.
        EXPECT_FALSE(loop_should_end(state.loop, false)) << "kind " << kind;
    }
}

}  // namespace
