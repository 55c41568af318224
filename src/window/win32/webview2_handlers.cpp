/*
 * Implements the COM callback objects that the WebView2 runtime calls, each a plain struct paired
 * with a constant function table. The make functions create an object with a reference count of 1,
 * which belongs to the caller. When the runtime calls in, a callback that needs its object's state
 * recovers it from the interface pointer. The two creation handlers store what arrived for their
 * holder to read, while the others answer the event at once or pass it on. Calls into the request
 * answerer, script completions and message sinks go through run_holding_failure.
 */
#include "window/win32/webview2_handlers.h"

#include <objbase.h>

#include <optional>

#include "platform/win32/wide_text.h"
#include "window/win32/com/com_object.h"
#include "window/win32/devtools_scheme.h"
#include "window/win32/held_failure.h"

namespace {

using namespace webview2;

// Slots 0-2 for an object type and the interface it starts with.
template <class Object, class Interface>
constexpr UnknownSlots<Interface> unknown_slots = {
    com_object::query_interface<Object, Interface>,
    com_object::add_ref<Object, Interface>,
    com_object::release<Object, Interface>,
};

// ---- completions

HRESULT STDMETHODCALLTYPE environment_completed(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* self,
                                                HRESULT error, ICoreWebView2Environment* environment) {
    auto* handler = com_object::object_of<EnvironmentCompletedHandler>(self);
    // Marks that the call came, whatever its outcome; the holder has to look at `error` as well,
    // because a failed creation also sets this.
    handler->arrived = true;
    handler->error = error;
    // The runtime lends the pointer only for the length of this call, so keeping it takes a
    // reference of our own.
    if (environment != nullptr) environment->lpVtbl->unknown.AddRef(environment);
    handler->environment = environment;
    return S_OK;
}

constexpr ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandlerVtbl environment_completed_vtbl = {
    unknown_slots<EnvironmentCompletedHandler, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>,
    environment_completed,
};

// Works like environment_completed: outcome and pointer are stored, with a reference added when
// there is a controller. S_OK only says the callback ran; the creation's own failure is in
// `error`.
HRESULT STDMETHODCALLTYPE controller_completed(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* self,
                                               HRESULT error, ICoreWebView2Controller* controller) {
    auto* handler = com_object::object_of<ControllerCompletedHandler>(self);
    handler->arrived = true;
    handler->error = error;
    if (controller != nullptr) controller->lpVtbl->unknown.AddRef(controller);
    handler->controller = controller;
    return S_OK;
}

constexpr ICoreWebView2CreateCoreWebView2ControllerCompletedHandlerVtbl controller_completed_vtbl = {
    unknown_slots<ControllerCompletedHandler, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>,
    controller_completed,
};

// ---- page events

struct WebResourceRequested {
    // The factory fills this struct by position, so the order of interface, count, environment and
    // id must match its initialiser.
    ICoreWebView2WebResourceRequestedEventHandler com;
    ULONG refs;
    ICoreWebView2Environment* environment;  // one reference, for the handler's life
    std::string webview_id;
    static constexpr const GUID& iid = iid_web_resource_requested_event_handler;

    // Balances the AddRef in make_web_resource_requested_handler, once the last reference to the
    // handler is gone.
    ~WebResourceRequested() { release(environment); }
};

HRESULT STDMETHODCALLTYPE web_resource_requested(ICoreWebView2WebResourceRequestedEventHandler* self, ICoreWebView2*,
                                                 ICoreWebView2WebResourceRequestedEventArgs* args) {
    auto* handler = com_object::object_of<WebResourceRequested>(self);
    // Stays S_OK if the answering code leaves by an exception before the assignment in the lambda
    // happens.
    HRESULT result = S_OK;
    run_holding_failure(
        [&] { result = answer_web_resource_request(handler->environment, args, handler->webview_id); });
    return result;
}

constexpr ICoreWebView2WebResourceRequestedEventHandlerVtbl web_resource_requested_vtbl = {
    unknown_slots<WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler>,
    web_resource_requested,
};

struct NewWindowRequested {
    ICoreWebView2NewWindowRequestedEventHandler com;
    ULONG refs;
    static constexpr const GUID& iid = iid_new_window_requested_event_handler;
};

HRESULT STDMETHODCALLTYPE new_window_requested(ICoreWebView2NewWindowRequestedEventHandler*, ICoreWebView2*,
                                               ICoreWebView2NewWindowRequestedEventArgs* args) {
    // Marking the request handled without supplying a window means that no popup opens.
    return args->lpVtbl->put_Handled(args, TRUE);
}

constexpr ICoreWebView2NewWindowRequestedEventHandlerVtbl new_window_requested_vtbl = {
    unknown_slots<NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler>,
    new_window_requested,
};

struct WindowCloseRequested {
    ICoreWebView2WindowCloseRequestedEventHandler com;
    ULONG refs;
    // A plain handle, not owned: the handler does not keep the window alive.
    HWND host;
    static constexpr const GUID& iid = iid_window_close_requested_event_handler;
};

HRESULT STDMETHODCALLTYPE window_close_requested(ICoreWebView2WindowCloseRequestedEventHandler* self, ICoreWebView2*,
                                                 IUnknown*) {
    // DestroyWindow works only on the thread that created the window, so this event has to arrive
    // on the host's thread.
    DestroyWindow(com_object::object_of<WindowCloseRequested>(self)->host);
    return S_OK;
}

constexpr ICoreWebView2WindowCloseRequestedEventHandlerVtbl window_close_requested_vtbl = {
    unknown_slots<WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler>,
    window_close_requested,
};

struct DownloadStarting {
    ICoreWebView2DownloadStartingEventHandler com;
    ULONG refs;
    static constexpr const GUID& iid = iid_download_starting_event_handler;
};

// Nothing the page starts is written or shown, as in the Linux window: the
// front-end saves through its host instead.
HRESULT STDMETHODCALLTYPE download_starting(ICoreWebView2DownloadStartingEventHandler*, ICoreWebView2*,
                                            ICoreWebView2DownloadStartingEventArgs* args) {
    // Cancelling here stops the download before it begins.
    return args->lpVtbl->put_Cancel(args, TRUE);
}

constexpr ICoreWebView2DownloadStartingEventHandlerVtbl download_starting_vtbl = {
    unknown_slots<DownloadStarting, ICoreWebView2DownloadStartingEventHandler>,
    download_starting,
};

struct NavigationStarting {
    ICoreWebView2NavigationStartingEventHandler com;
    ULONG refs;
    // Borrowed, not copied: the string must outlive the handler. It is read again at each
    // navigation, so a later change to it counts from then on.
    const std::string* start_address;
    NavigatedFrame frame;
    static constexpr const GUID& iid = iid_navigation_starting_event_handler;
};

HRESULT STDMETHODCALLTYPE navigation_starting(ICoreWebView2NavigationStartingEventHandler* self, ICoreWebView2*,
                                              ICoreWebView2NavigationStartingEventArgs* args) {
    auto* handler = com_object::object_of<NavigationStarting>(self);
    // Stays null if get_Uri fails, which makes the free below harmless and leaves `address` empty.
    LPWSTR uri = nullptr;
    HRESULT result = args->lpVtbl->get_Uri(args, &uri);
    // An address that cannot be read, or read as UTF-8, is nowhere the rule allows.
    std::optional<std::string> address;
    if (SUCCEEDED(result) && uri != nullptr) address = utf8_from_utf16(uri);
    // The address has been converted into its own string by now, so the runtime's buffer can go
    // before the rule is asked.
    CoTaskMemFree(uri);
    // The one way to let a navigation through. A failed read, a null address, failed conversion
    // and a refusal by the rule all fall to the cancel below.
    if (address && navigation_allowed(*handler->start_address, Navigation{*address, handler->frame, false})) return S_OK;
    return args->lpVtbl->put_Cancel(args, TRUE);
}

constexpr ICoreWebView2NavigationStartingEventHandlerVtbl navigation_starting_vtbl = {
    unknown_slots<NavigationStarting, ICoreWebView2NavigationStartingEventHandler>,
    navigation_starting,
};

// ---- scripts and messages of the page

struct ExecuteScriptCompleted {
    ICoreWebView2ExecuteScriptCompletedHandler com;
    ULONG refs;
    // Held by value; whatever its context points to must stay valid until the script completes.
    ScriptCompletion then;
    static constexpr const GUID& iid = iid_execute_script_completed_handler;
};

HRESULT STDMETHODCALLTYPE execute_script_completed(ICoreWebView2ExecuteScriptCompletedHandler* self, HRESULT error,
                                                   LPCWSTR result_as_json) {
    // Works on a copy, which stays valid even if the callback causes this handler to be released.
    const ScriptCompletion then = com_object::object_of<ExecuteScriptCompleted>(self)->then;
    // An empty completion, such as run_in_page passes, means the outcome is dropped.
    if (then.done != nullptr) {
        run_holding_failure([&] {
            // A missing result becomes an empty text, so the callback never gets a null pointer;
            // `error` tells it whether the script call succeeded.
            then.done(then.context, error, result_as_json != nullptr ? result_as_json : L"");
        });
    }
    return S_OK;
}

constexpr ICoreWebView2ExecuteScriptCompletedHandlerVtbl execute_script_completed_vtbl = {
    unknown_slots<ExecuteScriptCompleted, ICoreWebView2ExecuteScriptCompletedHandler>,
    execute_script_completed,
};

struct AddScriptCompleted {
    ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler com;
    ULONG refs;
    static constexpr const GUID& iid = iid_add_script_completed_handler;
};

HRESULT STDMETHODCALLTYPE add_script_completed(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*,
                                               HRESULT, LPCWSTR) {
    // Neither the registration's result nor the script's id is kept, so a failure reported here
    // goes unnoticed and the script cannot be removed by id later.
    return S_OK;
}

constexpr ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandlerVtbl add_script_completed_vtbl = {
    unknown_slots<AddScriptCompleted, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>,
    add_script_completed,
};

struct WebMessageReceived {
    ICoreWebView2WebMessageReceivedEventHandler com;
    ULONG refs;
    PageMessageSink sink;
    static constexpr const GUID& iid = iid_web_message_received_event_handler;
};

// A text handed out by the runtime, taken over and freed.
std::string take_runtime_text(LPWSTR text) {
    // Null gives an empty string. The WTF-8 conversion has a form for unpaired surrogates, unlike
    // the strict one used for navigation addresses, which can fail. The caller must not use or
    // free `text` afterwards.
    std::string utf8 = text != nullptr ? wtf8_from_utf16(text) : std::string();
    CoTaskMemFree(text);
    return utf8;
}

HRESULT STDMETHODCALLTYPE web_message_received(ICoreWebView2WebMessageReceivedEventHandler* self, ICoreWebView2*,
                                               ICoreWebView2WebMessageReceivedEventArgs* args) {
    // Copied for the same reason as the script completion: the call below does not depend on the
    // handler staying alive.
    const PageMessageSink sink = com_object::object_of<WebMessageReceived>(self)->sink;
    LPWSTR source = nullptr;
    // The source is read first, and a message whose source is unknown is dropped, so the sink is
    // never called without one.
    if (FAILED(args->lpVtbl->get_Source(args, &source)) || source == nullptr) {
        CoTaskMemFree(source);
        return S_OK;
    }
    // Frees the runtime's buffer too, so the later return for a message that is not a string has
    // no source left to release.
    const std::string source_text = take_runtime_text(source);
    LPWSTR text = nullptr;
    // Anything but a string is no message of ours.
    if (FAILED(args->lpVtbl->TryGetWebMessageAsString(args, &text)) || text == nullptr) {
        CoTaskMemFree(text);
        return S_OK;
    }
    const std::string message = take_runtime_text(text);
    // Both texts are locals of this call; a sink that needs them afterwards has to copy them.
    if (sink.receive != nullptr) run_holding_failure([&] { sink.receive(sink.context, source_text, message); });
    return S_OK;
}

constexpr ICoreWebView2WebMessageReceivedEventHandlerVtbl web_message_received_vtbl = {
    unknown_slots<WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler>,
    web_message_received,
};

}  // namespace

// Returns the whole object rather than its interface, since the caller needs the fields the
// callback fills. They start as not arrived, S_OK and null, so S_OK means nothing until `arrived`
// is set.
EnvironmentCompletedHandler* make_environment_completed_handler() {
    return new EnvironmentCompletedHandler{{&environment_completed_vtbl}, 1, false, S_OK, nullptr};
}

// Same starting state and ownership as the environment's handler; the stored controller is null
// until the callback brings one.
ControllerCompletedHandler* make_controller_completed_handler() {
    return new ControllerCompletedHandler{{&controller_completed_vtbl}, 1, false, S_OK, nullptr};
}

ICoreWebView2WebResourceRequestedEventHandler* make_web_resource_requested_handler(
    ICoreWebView2Environment* environment, std::string webview_id) {
    // The environment must not be null. This reference lets the handler use it after the caller
    // has released its own.
    environment->lpVtbl->unknown.AddRef(environment);
    auto* handler = new WebResourceRequested{{&web_resource_requested_vtbl}, 1, environment, std::move(webview_id)};
    return &handler->com;
}

ICoreWebView2NewWindowRequestedEventHandler* make_new_window_requested_handler() {
    return &(new NewWindowRequested{{&new_window_requested_vtbl}, 1})->com;
}

ICoreWebView2WindowCloseRequestedEventHandler* make_window_close_requested_handler(HWND host) {
    return &(new WindowCloseRequested{{&window_close_requested_vtbl}, 1, host})->com;
}

ICoreWebView2DownloadStartingEventHandler* make_download_starting_handler() {
    return &(new DownloadStarting{{&download_starting_vtbl}, 1})->com;
}

ICoreWebView2NavigationStartingEventHandler* make_navigation_starting_handler(const std::string* start_address,
                                                                              NavigatedFrame frame) {
    // Keeps the pointer and the frame kind it was made for, so main-frame and child-frame
    // navigations need separate handlers if the rule is to tell them apart.
    return &(new NavigationStarting{{&navigation_starting_vtbl}, 1, start_address, frame})->com;
}

ICoreWebView2ExecuteScriptCompletedHandler* make_execute_script_completed_handler(ScriptCompletion then) {
    // `then` may be empty; the handler is still a full object that the caller releases after
    // handing it over.
    return &(new ExecuteScriptCompleted{{&execute_script_completed_vtbl}, 1, then})->com;
}

ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* make_add_script_completed_handler() {
    return &(new AddScriptCompleted{{&add_script_completed_vtbl}, 1})->com;
}

ICoreWebView2WebMessageReceivedEventHandler* make_web_message_received_handler(PageMessageSink sink) {
    // The sink is copied but its context is not, so the context must live as long as messages can
    // arrive.
    return &(new WebMessageReceived{{&web_message_received_vtbl}, 1, sink})->com;
}
