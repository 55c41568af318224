// --follow's moves of the page on the window's thread, against a fake web
// view that records Navigate and ExecuteScript and lets the test answer each
// script: in place by the re-attach script, loaded every targets_per_page-th target, and
// loaded when the page's answer (or its absence) says it cannot move.
#include "window/win32/follow_navigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "webview2_fakes.h"
#include "window/host_bridge/page_scripts.h"

namespace {

using namespace webview2;

// Exercises the moves of a followed page without a real browser, using a hand-built COM object
// that records navigations and scripts. A test sends a target's address through follow, answers
// the recorded script with complete, hands a page message to take_reattach_outcome, and then
// checks what was navigated. The fake and the page under test share one interface pointer, so the
// fake has to outlive the page's use of it. The interface must stay the fake's first member,
// because the callbacks cast the interface pointer back to the whole struct.
struct FakeWebView {
    ICoreWebView2 com;
    ULONG refs = 1;
    int releases = 0;
    std::vector<std::wstring> navigated;
    std::vector<std::wstring> scripts;
    std::vector<ICoreWebView2ExecuteScriptCompletedHandler*> completions;  // one reference each
    // A failing value makes ExecuteScript record the script but keep no handler, so completions
    // can be shorter than scripts.
    HRESULT execute_result = S_OK;
};

// The table is built once and shared by all fakes. Slots not filled here stay null, so the code
// under test can call only the IUnknown methods, Navigate and ExecuteScript.
const ICoreWebView2Vtbl& fake_webview_vtbl() {
    static const ICoreWebView2Vtbl slots = [] {
        ICoreWebView2Vtbl v{};
        v.unknown = fake_unknown_slots<FakeWebView, ICoreWebView2>();
        v.Navigate = [](ICoreWebView2* self, LPCWSTR uri) -> HRESULT {
            reinterpret_cast<FakeWebView*>(self)->navigated.push_back(uri);
            return S_OK;
        };
        v.ExecuteScript = [](ICoreWebView2* self, LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) -> HRESULT {
            auto* fake = reinterpret_cast<FakeWebView*>(self);
            fake->scripts.push_back(script);
            if (FAILED(fake->execute_result)) return fake->execute_result;
            // The answer comes after ExecuteScript has returned, so the fake holds a reference of
            // its own to keep the handler alive until the test invokes it.
            handler->lpVtbl->unknown.AddRef(handler);
            fake->completions.push_back(handler);
            return S_OK;
        };
        return v;
    }();
    return slots;
}

// The number makes each address distinct, so navigated shows which target was loaded: 7 gives a
// path ending in /target-7 before the remaining parameters.
std::string address_of(int target) {
    return "http://devtools.localhost/js_app.html?ws=127.0.0.1:9229/target-" + std::to_string(target) +
           "&experiments=true&v8only=true";
}
std::wstring wide_address_of(int target) {
    const std::string address = address_of(target);
    // Widening char by char is correct only while the address is plain ASCII.
    return std::wstring(address.begin(), address.end());
}

struct Following {
    FakeWebView webview;
    FollowedPage page;
    Following() {
        webview.com.lpVtbl = &fake_webview_vtbl();
        // Counts the page's copy of the pointer, apart from the 1 that refs starts with.
        webview.com.lpVtbl->unknown.AddRef(&webview.com);
        page.webview = &webview.com;
    }
    ~Following() {
        // Balances the AddRef made in ExecuteScript, also for handlers that a test never
        // completed.
        for (ICoreWebView2ExecuteScriptCompletedHandler* completion : webview.completions) release(completion);
        // In NothingAfterTheWebViewIsGone this is the second WM_DESTROY for the same page, so the
        // message must also work once webview is null.
        handle_followed_page_message(page, WM_DESTROY, 0);
    }
    // The watcher's request for `target`, as the window's procedure serves it.
    void follow(int target) {
        // The address travels as a heap string in LPARAM and is not deleted here: ownership passes
        // to the handler along with the message.
        handle_followed_page_message(page, navigation_request_message,
                                     reinterpret_cast<LPARAM>(new std::string(address_of(target))));
    }
    // The runtime completes the n-th script with `json`, or fails it.
    void complete(std::size_t n, HRESULT error, const wchar_t* json) {
        // The index counts accepted scripts only. at() throws for one that was never accepted, and
        // the handler stays in the list so that the destructor can release it.
        ICoreWebView2ExecuteScriptCompletedHandler* handler = webview.completions.at(n);
        handler->lpVtbl->Invoke(handler, error, json);
    }
};

// Same origin as the followed addresses but with a shorter query, so a refusal from here that
// leads to a load shows that the full address need not match.
constexpr const char* page_source = "http://devtools.localhost/js_app.html?ws=127.0.0.1:9229/target-1";

TEST(Win32FollowedPage, MovesInPlaceAndLoadsEveryFiftiethTarget) {
    Following following;
    // Two full rounds, to see the load recur rather than happen once.
    for (int target = 1; target <= 2 * targets_per_page; ++target) {
        const std::size_t scripts = following.webview.scripts.size();
        following.follow(target);
        const bool loaded = target % targets_per_page == 0;
        if (loaded) {
            // A turn that loads must not run the re-attach script as well.
            EXPECT_EQ(following.webview.scripts.size(), scripts) << target;
            ASSERT_FALSE(following.webview.navigated.empty());
            EXPECT_EQ(following.webview.navigated.back(), wide_address_of(target));
        } else {
            ASSERT_EQ(following.webview.scripts.size(), scripts + 1) << target;
            // Each script is answered and its move confirmed before the next target, so that no
            // open move can add a load of its own.
            following.complete(following.webview.completions.size() - 1, S_OK, L"true");
            EXPECT_TRUE(take_reattach_outcome(following.page, page_source, reattach_moved_message));
        }
    }
    // The literal numbers pin targets_per_page to 50: another value would pass the loop above and
    // fail here. The whole list is compared, so an extra load fails too.
    EXPECT_EQ(following.webview.navigated, (std::vector<std::wstring>{wide_address_of(50), wide_address_of(100)}));
}

// Each case replays the two answers to one script, the completion's value and the posted outcome,
// in some order. A load is expected when the completion fails or is anything but true, or when the
// exact refusal comes from the followed origin while the move is still open.
TEST(Win32FollowedPage, LoadsWhereThePageCannotMove) {
    // After one followed target (script 0), what happens next; then what was navigated.
    struct Step {
        // A complete step uses error and json, a post step uses source and text; the other fields
        // keep their defaults.
        enum Kind { complete, post } kind;
        HRESULT error = S_OK;
        const wchar_t* json = nullptr;
        std::string_view source = page_source;
        std::string_view text = {};
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool loaded;
    };
    // The steps hold only views of this string, so it must live as long as the table.
    const std::string foreign = "http://example.com/js_app.html";
    const Case cases[] = {
        {"moved", {{Step::complete, S_OK, L"true"}, {Step::post, S_OK, nullptr, page_source, reattach_moved_message}}, false},
        {"refused", {{Step::complete, S_OK, L"true"}, {Step::post, S_OK, nullptr, page_source, reattach_refused_message}}, true},
        {"the outcome before the completion",
         {{Step::post, S_OK, nullptr, page_source, reattach_refused_message}, {Step::complete, S_OK, L"true"}}, true},
        {"the script cannot report", {{Step::complete, S_OK, L"false"}}, true},
        {"the script's value is a promise", {{Step::complete, S_OK, L"{}"}}, true},
        {"the script failed", {{Step::complete, E_FAIL, nullptr}}, true},
        {"a refusal from another origin",
         {{Step::complete, S_OK, L"true"}, {Step::post, S_OK, nullptr, foreign, reattach_refused_message}}, false},
        {"a refusal from a page without an origin",
         {{Step::complete, S_OK, L"true"}, {Step::post, S_OK, nullptr, "about:blank", reattach_refused_message}}, false},
        {"a refusal after the page moved",
         {{Step::complete, S_OK, L"true"},
          {Step::post, S_OK, nullptr, page_source, reattach_moved_message},
          {Step::post, S_OK, nullptr, page_source, reattach_refused_message}},
         false},
        {"a refusal spelt otherwise",
         {{Step::complete, S_OK, L"true"},
          {Step::post, S_OK, nullptr, page_source, R"({"id":0,"method":"targetReattached","args":[0]})"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Following following;
        // Target 1 is no multiple of targets_per_page, so it starts with a script, and that
        // script's completion is index 0.
        following.follow(1);
        ASSERT_EQ(following.webview.scripts.size(), 1u);
        for (const Step& step : c.steps) {
            if (step.kind == Step::complete) following.complete(0, step.error, step.json);
            else take_reattach_outcome(following.page, step.source, step.text);
        }
        // Comparing the whole list also catches a double load, as when a refusal has already
        // loaded the page and the completion arrives afterwards.
        EXPECT_EQ(following.webview.navigated,
                  c.loaded ? std::vector<std::wstring>{wide_address_of(1)} : std::vector<std::wstring>{});
    }
}

TEST(Win32FollowedPage, LoadsWhenTheScriptCannotRun) {
    Following following;
    following.webview.execute_result = E_FAIL;
    // When ExecuteScript itself fails no completion will ever arrive, so the load has to happen
    // within this call.
    following.follow(1);
    EXPECT_EQ(following.webview.scripts.size(), 1u);
    EXPECT_EQ(following.webview.navigated, std::vector<std::wstring>{wide_address_of(1)});
    // The first outcome that follows settles nothing.
    following.webview.execute_result = S_OK;
    take_reattach_outcome(following.page, page_source, reattach_refused_message);
    EXPECT_EQ(following.webview.navigated.size(), 1u);
}

TEST(Win32FollowedPage, OnlyTheOutcomesAreTaken) {
    Following following;
    following.follow(1);
    // The last text is valid JSON that names targetReattached, with a blank after it, and is still
    // not taken.
    for (std::string_view text : {std::string_view(R"({"id":0,"method":"copyText","args":["x"]})"), std::string_view(""),
                                  std::string_view(R"({"id":0,"method":"targetReattached","args":[true]} )")}) {
        EXPECT_FALSE(take_reattach_outcome(following.page, page_source, text)) << text;
    }
    EXPECT_TRUE(take_reattach_outcome(following.page, page_source, reattach_moved_message));
    // The result tells that the text is an outcome, not that it was acted on: this one is from
    // another origin and comes after the move was settled.
    EXPECT_TRUE(take_reattach_outcome(following.page, "http://example.com/", reattach_refused_message));
    EXPECT_TRUE(following.webview.navigated.empty());
}

TEST(Win32FollowedPage, TheScriptRunsTheSharedBodyWithTheAddressAsText) {
    // Pasted in unescaped, the quote and parenthesis would close the script's string argument and
    // the rest would run as code.
    const std::string hostile = "http://devtools.localhost/js_app.html?ws=h:1/\"); location.href=('x";
    const std::wstring script = reattach_script(hostile);
    const std::string body = follow_reattach_js;
    const std::wstring wide_body(body.begin(), body.end());
    EXPECT_NE(script.find(wide_body), std::wstring::npos) << "the host bridge's follow_reattach.js, verbatim";
    // The quote in the address stays inside its string: escaped wherever it occurs.
    const std::wstring breakout = L"\"); location.href=('x";
    std::size_t found = 0;
    // Resuming at at + 1 visits every occurrence. The count matters because a loop that finds
    // nothing would check nothing.
    for (std::size_t at = script.find(breakout); at != std::wstring::npos; at = script.find(breakout, at + 1)) {
        ++found;
        EXPECT_TRUE(at > 0 && script[at - 1] == L'\\') << "the address ends its string at " << at;
    }
    EXPECT_EQ(found, 1u) << "the address is in the script once";
}

TEST(Win32FollowedPage, NothingAfterTheWebViewIsGone) {
    Following following;
    handle_followed_page_message(following.page, WM_DESTROY, 0);
    EXPECT_EQ(following.page.webview, nullptr);
    // The request still carries an address, but with webview null it leads to neither a script nor
    // a load.
    following.follow(1);
    EXPECT_TRUE(following.webview.scripts.empty());
    EXPECT_TRUE(following.webview.navigated.empty());
}

}  // namespace
