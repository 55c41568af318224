// Our own COM objects as the runtime sees them: reference counting and
// QueryInterface, the environment options' values, the completion handlers'
// hand-over, and what the page-event handlers do to their event arguments.
#include "window/win32/webview2_handlers.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <string>

#include "webview2_fakes.h"
#include "window/win32/environment_options.h"

namespace {

using namespace webview2;

// The getters hand out memory the caller must free, so the text is copied into a wstring before
// CoTaskMemFree. A null pointer gives an empty string, and CoTaskMemFree accepts null. The pointer
// passed in dangles afterwards; the tests reuse the variable for the next getter.
std::wstring take_runtime_text(LPWSTR text) {
    std::wstring copy = text != nullptr ? text : L"";
    CoTaskMemFree(text);
    return copy;
}

TEST(Win32EnvironmentOptions, HandsOutOurArgumentsAndLanguage) {
    ICoreWebView2EnvironmentOptions* options = make_environment_options(web_view_browser_arguments, L"de-CH");
    const ICoreWebView2EnvironmentOptionsVtbl& slots = *options->lpVtbl;

    LPWSTR text = nullptr;
    ASSERT_EQ(slots.get_AdditionalBrowserArguments(options, &text), S_OK);
    const std::wstring arguments = take_runtime_text(text);
    EXPECT_EQ(arguments,
              L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
              L"--autoplay-policy=no-user-gesture-required");
    // The first literal has 63 characters with its trailing space and the second 42, so 105 in
    // total. Without that space the two switches would run together into one.
    EXPECT_EQ(arguments.size(), 105u);
    ASSERT_EQ(slots.get_Language(options, &text), S_OK);
    EXPECT_EQ(take_runtime_text(text), L"de-CH");
    ASSERT_EQ(slots.get_TargetCompatibleBrowserVersion(options, &text), S_OK);
    EXPECT_FALSE(take_runtime_text(text).empty());
    // Starts as TRUE, so a getter that returned S_OK without writing its answer would fail the
    // check below.
    BOOL allow = TRUE;
    ASSERT_EQ(slots.get_AllowSingleSignOnUsingOSPrimaryAccount(options, &allow), S_OK);
    EXPECT_FALSE(allow);

    ASSERT_EQ(slots.put_Language(options, L"fr"), S_OK);
    ASSERT_EQ(slots.get_Language(options, &text), S_OK);
    EXPECT_EQ(take_runtime_text(text), L"fr");

    void* same = nullptr;
    ASSERT_EQ(slots.unknown.QueryInterface(options, iid_environment_options, &same), S_OK);
    EXPECT_EQ(same, options);
    ASSERT_EQ(slots.unknown.QueryInterface(options, IID_IUnknown, &same), S_OK);
    // A non-null start value gives the check on it a meaning: a refused QueryInterface has to
    // clear the out pointer as well as return E_NOINTERFACE.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(slots.unknown.QueryInterface(options, iid_environment, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // One reference from creation plus two from the successful QueryInterface calls make 3, and
    // the refused call added none, so the counts fall 2, 1, 0. After the last one options must not
    // be used.
    EXPECT_EQ(slots.unknown.Release(options), 2u);
    EXPECT_EQ(slots.unknown.Release(options), 1u);
    EXPECT_EQ(slots.unknown.Release(options), 0u);
}

// com has to stay the first member, because the fake slots cast the interface pointer straight to
// the whole struct. refs starts at 1 for the test's own reference; reaching 0 frees nothing.
struct FakeEnvironmentObject {
    ICoreWebView2Environment com;
    ULONG refs = 1;
    int releases = 0;
};

// Value initialisation leaves the slots after the IUnknown ones null, so a handler that called
// another environment method during the test would crash.
const ICoreWebView2EnvironmentVtbl fake_environment_object_vtbl = [] {
    ICoreWebView2EnvironmentVtbl slots{};
    slots.unknown = fake_unknown_slots<FakeEnvironmentObject, ICoreWebView2Environment>();
    return slots;
}();

// Invoke stores the result in the handler's fields, where the test reads it afterwards. The
// pointer is only lent for the call, so the handler has to add a reference of its own: refs goes
// from 1 to 2.
TEST(Win32CompletionHandlers, EnvironmentArrivesWithItsOwnReference) {
    FakeEnvironmentObject environment;
    environment.com.lpVtbl = &fake_environment_object_vtbl;
    EnvironmentCompletedHandler* handler = make_environment_completed_handler();
    EXPECT_FALSE(handler->arrived);
    ASSERT_EQ(handler->com.lpVtbl->Invoke(&handler->com, S_OK, &environment.com), S_OK);
    EXPECT_TRUE(handler->arrived);
    EXPECT_EQ(handler->error, S_OK);
    EXPECT_EQ(handler->environment, &environment.com);
    EXPECT_EQ(environment.refs, 2u) << "the handler keeps the environment past the call";
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* com = &handler->com;
    // The environment goes first, since its pointer is read from the handler, which may be gone
    // once its own reference is released.
    release(handler->environment);
    release(com);
    EXPECT_EQ(environment.refs, 1u);
}

// Invoke answers S_OK although creation failed, because the failure is delivered as data in error.
// arrived is set on failure too, so it says that an answer came, not that a controller exists.
TEST(Win32CompletionHandlers, FailureArrivesWithoutAnObject) {
    ControllerCompletedHandler* handler = make_controller_completed_handler();
    ASSERT_EQ(handler->com.lpVtbl->Invoke(&handler->com, E_ACCESSDENIED, nullptr), S_OK);
    EXPECT_TRUE(handler->arrived);
    EXPECT_EQ(handler->error, E_ACCESSDENIED);
    EXPECT_EQ(handler->controller, nullptr);
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* com = &handler->com;
    release(com);
}

struct FakeNewWindowArgs {
    ICoreWebView2NewWindowRequestedEventArgs com;
    ULONG refs = 1;
    int releases = 0;
    std::vector<BOOL> handled;
};

struct FakeDownloadArgs {
    ICoreWebView2DownloadStartingEventArgs com;
    ULONG refs = 1;
    int releases = 0;
    std::vector<BOOL> cancelled;
    int other_calls = 0;
};

TEST(Win32PageEvents, NewWindowIsHandledWithoutOne) {
    static const ICoreWebView2NewWindowRequestedEventArgsVtbl vtbl = [] {
        ICoreWebView2NewWindowRequestedEventArgsVtbl slots{};
        slots.unknown = fake_unknown_slots<FakeNewWindowArgs, ICoreWebView2NewWindowRequestedEventArgs>();
        slots.put_Handled = [](ICoreWebView2NewWindowRequestedEventArgs* self, BOOL handled) -> HRESULT {
            reinterpret_cast<FakeNewWindowArgs*>(self)->handled.push_back(handled);
            return S_OK;
        };
        return slots;
    }();
    FakeNewWindowArgs args;
    args.com.lpVtbl = &vtbl;
    ICoreWebView2NewWindowRequestedEventHandler* handler = make_new_window_requested_handler();
    EXPECT_EQ(handler->lpVtbl->Invoke(handler, nullptr, &args.com), S_OK);
    // Equal only to a single call with TRUE: no call, a second one or FALSE would fail. The braces
    // make a one-element list, not a count.
    EXPECT_EQ(args.handled, std::vector<BOOL>{TRUE});
    release(handler);
}

TEST(Win32PageEvents, DownloadIsCancelled) {
    static const ICoreWebView2DownloadStartingEventArgsVtbl vtbl = [] {
        ICoreWebView2DownloadStartingEventArgsVtbl slots{};
        slots.unknown = fake_unknown_slots<FakeDownloadArgs, ICoreWebView2DownloadStartingEventArgs>();
        slots.put_Cancel = [](ICoreWebView2DownloadStartingEventArgs* self, BOOL cancel) -> HRESULT {
            reinterpret_cast<FakeDownloadArgs*>(self)->cancelled.push_back(cancel);
            return S_OK;
        };
        // This slot and put_Handled are filled so that an unwanted call is counted and reported,
        // where a null slot would crash the test.
        slots.put_ResultFilePath = [](ICoreWebView2DownloadStartingEventArgs* self, LPCWSTR) -> HRESULT {
            ++reinterpret_cast<FakeDownloadArgs*>(self)->other_calls;
            return S_OK;
        };
        slots.put_Handled = [](ICoreWebView2DownloadStartingEventArgs* self, BOOL) -> HRESULT {
            ++reinterpret_cast<FakeDownloadArgs*>(self)->other_calls;
            return S_OK;
        };
        return slots;
    }();
    FakeDownloadArgs args;
    args.com.lpVtbl = &vtbl;
    ICoreWebView2DownloadStartingEventHandler* handler = make_download_starting_handler();
    EXPECT_EQ(handler->lpVtbl->Invoke(handler, nullptr, &args.com), S_OK);
    EXPECT_EQ(args.cancelled, std::vector<BOOL>{TRUE});
    EXPECT_EQ(args.other_calls, 0);
    release(handler);
}

struct FakeMessageArgs {
    ICoreWebView2WebMessageReceivedEventArgs com;
    ULONG refs = 1;
    int releases = 0;
    const wchar_t* source;
    const wchar_t* text;  // null: the message is no string
};

// called is kept apart from text because an empty message is delivered too, and would otherwise
// look like none. The strings are copies, as the views the sink gets need not outlive its call.
struct Received {
    bool called = false;
    std::string source;
    std::string text;
};

TEST(Win32PageMessages, StringMessagesReachTheSinkWithTheirSource) {
    static const ICoreWebView2WebMessageReceivedEventArgsVtbl vtbl = [] {
        ICoreWebView2WebMessageReceivedEventArgsVtbl slots{};
        slots.unknown = fake_unknown_slots<FakeMessageArgs, ICoreWebView2WebMessageReceivedEventArgs>();
        slots.get_Source = [](ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* source) -> HRESULT {
            *source = runtime_text(reinterpret_cast<FakeMessageArgs*>(self)->source);
            return S_OK;
        };
        // No case expects {} as its text, so a handler that passed on the JSON form would be
        // noticed.
        slots.get_WebMessageAsJson = [](ICoreWebView2WebMessageReceivedEventArgs*, LPWSTR* json) -> HRESULT {
            *json = runtime_text(L"{}");
            return S_OK;
        };
        slots.TryGetWebMessageAsString = [](ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* text) -> HRESULT {
            const wchar_t* message = reinterpret_cast<FakeMessageArgs*>(self)->text;
            if (message == nullptr) {
                *text = nullptr;
                return E_INVALIDARG;  // as the runtime answers for a message that is no string
            }
            *text = runtime_text(message);
            return S_OK;
        };
        return slots;
    }();
    struct Case {
        const wchar_t* text;
        bool delivered;
        std::string utf8;
    };
    // The empty string is a message and is delivered; only the null text is not. U+1F41B is the
    // pair D83D DC1B in UTF-16 and must leave as the single four-byte sequence F0 9F 90 9B, not as
    // three bytes for each half.
    const Case cases[] = {
        {L"{\"id\":0,\"method\":\"copyText\",\"args\":[\"x\"]}", true,
         "{\"id\":0,\"method\":\"copyText\",\"args\":[\"x\"]}"},
        {L"", true, ""},
        {L"\u00e9t\u00e9 \U0001F41B", true, "\xC3\xA9t\xC3\xA9 \xF0\x9F\x90\x9B"},
        // A lone surrogate keeps its own bytes, which no check for UTF-8 passes.
        {L"a\xD800z", true, "a\xED\xA0\x80z"},
        {nullptr, false, ""},
    };
    for (const Case& c : cases) {
        FakeMessageArgs args;
        args.com.lpVtbl = &vtbl;
        args.source = L"http://devtools.localhost/js_app.html?ws=x";
        args.text = c.text;
        Received received;
        // The sink is a plain function with a context pointer, here the address of received. That
        // object therefore has to outlive the handler, which is released at the end of the same
        // pass.
        ICoreWebView2WebMessageReceivedEventHandler* handler = make_web_message_received_handler(
            {[](void* context, std::string_view source, std::string_view text) {
                 auto* got = static_cast<Received*>(context);
                 got->called = true;
                 got->source = source;
                 got->text = text;
             },
             &received});
        // Invoke answers S_OK in the null case as well: a message that is no string is dropped
        // without reporting an error to the runtime.
        EXPECT_EQ(handler->lpVtbl->Invoke(handler, nullptr, &args.com), S_OK);
        EXPECT_EQ(received.called, c.delivered) << received.text;
        if (c.delivered) {
            EXPECT_EQ(received.source, "http://devtools.localhost/js_app.html?ws=x");
            EXPECT_EQ(received.text, c.utf8);
        }
        EXPECT_EQ(args.refs, 1u) << "the handler keeps no reference to the arguments";
        release(handler);
    }
}

// The callback has to run once whether the script succeeded or failed, so that whoever waits for
// it learns of the failure. On E_FAIL the JSON pointer is null and must reach the callback as an
// empty view.
TEST(Win32PageMessages, ScriptCompletionPassesItsResult) {
    struct Done {
        int calls = 0;
        HRESULT error = S_OK;
        std::wstring json;
    };
    const struct {
        HRESULT error;
        const wchar_t* json;
        const wchar_t* seen;
    } cases[] = {{S_OK, L"true", L"true"}, {S_OK, L"{}", L"{}"}, {E_FAIL, nullptr, L""}};
    for (const auto& c : cases) {
        Done done;
        ICoreWebView2ExecuteScriptCompletedHandler* handler = make_execute_script_completed_handler(
            {[](void* context, HRESULT error, std::wstring_view json) {
                 auto* got = static_cast<Done*>(context);
                 ++got->calls;
                 got->error = error;
                 got->json = json;
             },
             &done});
        EXPECT_EQ(handler->lpVtbl->Invoke(handler, c.error, c.json), S_OK);
        EXPECT_EQ(done.calls, 1);
        EXPECT_EQ(done.error, c.error);
        EXPECT_EQ(done.json, c.seen);
        void* same = nullptr;
        EXPECT_EQ(handler->lpVtbl->unknown.QueryInterface(handler, iid_execute_script_completed_handler, &same), S_OK);
        EXPECT_EQ(same, handler);
        // QueryInterface added a reference, so the object survives this release and same stays
        // valid for the next one.
        release(handler);
        ICoreWebView2ExecuteScriptCompletedHandler* second = static_cast<ICoreWebView2ExecuteScriptCompletedHandler*>(same);
        release(second);
    }
}

// Destroying a window takes its children with it but not its parent. Had the handler destroyed the
// parent, the host would be gone too, so the check that the parent still exists is the one that
// tells the two apart.
TEST(Win32PageEvents, PageClosingItselfDestroysOnlyTheHost) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"tarnix_test_parent";
    RegisterClassW(&window_class);
    HWND parent = CreateWindowExW(0, L"tarnix_test_parent", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    HWND host = CreateWindowExW(0, L"tarnix_test_parent", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(host, nullptr);
    ICoreWebView2WindowCloseRequestedEventHandler* handler = make_window_close_requested_handler(host);
    EXPECT_EQ(handler->lpVtbl->Invoke(handler, nullptr, nullptr), S_OK);
    EXPECT_FALSE(IsWindow(host));
    EXPECT_TRUE(IsWindow(parent));
    release(handler);
    DestroyWindow(parent);
}

struct FakeNavigationArgs {
    ICoreWebView2NavigationStartingEventArgs com;
    ULONG refs = 1;
    int releases = 0;
    const wchar_t* uri = nullptr;  // null: get_Uri fails
    std::vector<BOOL> cancels;
};

// What the handler does to a navigation: nothing where the window's rule
// allows it, Cancel where it refuses it or cannot read the address. The start
// address the handler reads is the host's, which moves with --follow.
TEST(Win32PageEvents, NavigationsTheRuleRefusesAreCancelled) {
    static const ICoreWebView2NavigationStartingEventArgsVtbl vtbl = [] {
        ICoreWebView2NavigationStartingEventArgsVtbl slots{};
        slots.unknown = fake_unknown_slots<FakeNavigationArgs, ICoreWebView2NavigationStartingEventArgs>();
        slots.get_Uri = [](ICoreWebView2NavigationStartingEventArgs* self, LPWSTR* uri) -> HRESULT {
            const wchar_t* text = reinterpret_cast<FakeNavigationArgs*>(self)->uri;
            // Fails without writing *uri, so the handler has no text to read or free and must
            // decide from the error.
            if (text == nullptr) return E_FAIL;
            *uri = runtime_text(text);
            return S_OK;
        };
        slots.put_Cancel = [](ICoreWebView2NavigationStartingEventArgs* self, BOOL cancel) -> HRESULT {
            reinterpret_cast<FakeNavigationArgs*>(self)->cancels.push_back(cancel);
            return S_OK;
        };
        return slots;
    }();
    // The same about:blank is refused at the top level and allowed in a child frame, so the frame
    // kind matters. The address with a lone surrogate is refused though its host is the permitted
    // one.
    const struct {
        NavigatedFrame frame;
        const wchar_t* uri;
        bool cancelled;
    } cases[] = {
        {NavigatedFrame::top_level, L"http://devtools.localhost/js_app.html?ws=h:1/b", false},
        {NavigatedFrame::top_level, L"http://devtools.localhost/other.html", false},
        {NavigatedFrame::top_level, L"http://example.com/", true},
        {NavigatedFrame::top_level, L"about:blank", true},
        {NavigatedFrame::top_level, nullptr, true},
        {NavigatedFrame::top_level, L"http://devtools.localhost/\xD800", true},
        {NavigatedFrame::child, L"about:blank", false},
        {NavigatedFrame::child, L"http://example.com/", true},
    };
    std::string start_address = "http://devtools.localhost/js_app.html?ws=h:1/a";
    ICoreWebView2NavigationStartingEventHandler* top = make_navigation_starting_handler(&start_address, NavigatedFrame::top_level);
    ICoreWebView2NavigationStartingEventHandler* child = make_navigation_starting_handler(&start_address, NavigatedFrame::child);
    start_address = "http://devtools.localhost/js_app.html?ws=h:1/b";  // moved after the handlers were made
    for (const auto& c : cases) {
        FakeNavigationArgs args;
        args.com.lpVtbl = &vtbl;
        args.uri = c.uri;
        ICoreWebView2NavigationStartingEventHandler* handler = c.frame == NavigatedFrame::child ? child : top;
        EXPECT_EQ(handler->lpVtbl->Invoke(handler, nullptr, &args.com), S_OK);
        // An allowed navigation expects an empty list, so even put_Cancel(FALSE) would fail. The
        // narrowing to std::string serves only the failure text.
        EXPECT_EQ(args.cancels, c.cancelled ? std::vector<BOOL>{TRUE} : std::vector<BOOL>{})
            << (c.uri ? std::string(c.uri, c.uri + wcslen(c.uri)) : "(no address)");
    }
    // The earlier start addresses share one host whose other pages are allowed too, so a stale
    // copy could go unnoticed in the table. This address has nothing in common with them and is
    // allowed because it equals the current start address.
    start_address = "data:text/html,b";
    FakeNavigationArgs moved;
    moved.com.lpVtbl = &vtbl;
    moved.uri = L"data:text/html,b";
    EXPECT_EQ(top->lpVtbl->Invoke(top, nullptr, &moved.com), S_OK);
    EXPECT_TRUE(moved.cancels.empty()) << "the start address as it is now";
    release(top);
    release(child);
}

}  // namespace
