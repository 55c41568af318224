// The completion and event handlers we hand to the WebView2 runtime: plain
// structs whose first member is the interface, with a reference count. Each
// make_ function returns a new object with one reference, owned by the caller.
#pragma once

#include <string>
#include <string_view>

#include "window/navigation_rule.h"
#include "window/win32/com/webview2_abi.h"

// Filled in when the runtime reports the environment (on the main thread,
// while a message is dispatched).
struct EnvironmentCompletedHandler {
    webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler com;
    ULONG refs;
    bool arrived;
    HRESULT error;
    webview2::ICoreWebView2Environment* environment;  // one reference, taken over by the waiter
    static constexpr const GUID& iid = webview2::iid_environment_completed_handler;
};

struct ControllerCompletedHandler {
    webview2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler com;
    ULONG refs;
    bool arrived;
    HRESULT error;
    webview2::ICoreWebView2Controller* controller;  // one reference, taken over by the waiter
    static constexpr const GUID& iid = webview2::iid_controller_completed_handler;
};

EnvironmentCompletedHandler* make_environment_completed_handler();
ControllerCompletedHandler* make_controller_completed_handler();

// Answers the devtools scheme's requests from the environment's responses.
webview2::ICoreWebView2WebResourceRequestedEventHandler* make_web_resource_requested_handler(
    webview2::ICoreWebView2Environment* environment, std::string webview_id);

// A request for a new window is handled by opening nothing.
webview2::ICoreWebView2NewWindowRequestedEventHandler* make_new_window_requested_handler();

// The page closing itself destroys the host window; the top-level window stays.
webview2::ICoreWebView2WindowCloseRequestedEventHandler* make_window_close_requested_handler(HWND host);

// Every download the page starts is cancelled: nothing written, nothing shown.
webview2::ICoreWebView2DownloadStartingEventHandler* make_download_starting_handler();

// Cancels every navigation the window's navigation rule refuses.
// `start_address` is where the program last sent the web view (it moves with
// --follow) and outlives the handler; `frame` is top_level for
// NavigationStarting, child for FrameNavigationStarting.
webview2::ICoreWebView2NavigationStartingEventHandler* make_navigation_starting_handler(
    const std::string* start_address, NavigatedFrame frame);

// What a script run in the page gave: the JSON form of its last value, or the
// runtime's failure. Called on the main thread, at most once.
struct ScriptCompletion {
    void (*done)(void* context, HRESULT error, std::wstring_view result_as_json) = nullptr;
    void* context = nullptr;
};
webview2::ICoreWebView2ExecuteScriptCompletedHandler* make_execute_script_completed_handler(ScriptCompletion then);

// A script added for every document: nothing to do once it is in place.
webview2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* make_add_script_completed_handler();

// A text the page posted (window.chrome.webview.postMessage with a string),
// with the address of the document that sent it, both in UTF-8 (an unpaired
// surrogate kept as WTF-8, so that a check for UTF-8 refuses it). Messages
// that are not strings are dropped here.
struct PageMessageSink {
    void (*receive)(void* context, std::string_view source, std::string_view text) = nullptr;
    void* context = nullptr;
};
webview2::ICoreWebView2WebMessageReceivedEventHandler* make_web_message_received_handler(PageMessageSink sink);
