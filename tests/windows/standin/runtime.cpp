// The environment, the controller and its options, the web view and its
// settings: each call recorded with its arguments.
#include <cstdio>
#include <thread>

#include "standin.h"

namespace standin {
namespace {

// Builds the COM objects the program talks to and leads it through their usual order. The
// environment takes a controller request, a later step completes it with a new controller and web
// view, and Navigate then queues the step that raises NavigationStarting and starts the page. The
// objects are plain tables of functions, so most state lives in browser(), where the page's steps
// find handlers, filters, zoom and the host window. The script decides which interfaces are
// offered and which calls fail. Handlers given to the web view and the controller are kept until
// the controller is closed.
std::string window_text(HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(reinterpret_cast<INT_PTR>(window)));
    return text;
}

// ---- settings: ICoreWebView2Settings and, unless the runtime is old, 4 to 9

template <const char* Name>
HRESULT STDMETHODCALLTYPE put_setting(Object*, BOOL value) {
    record(std::string("settings.") + Name + " " + std::to_string(value));
    // The status bar is the one setting whose failure the script can ask for; the other setters
    // that use this template succeed.
    if (std::string(Name) == "put_IsStatusBarEnabled") return scripted_failure("settings");
    return S_OK;
}

// The names are arrays and not literals because a string literal can't be a template argument,
// while the address of a constant with static storage can.
constexpr char script_enabled[] = "put_IsScriptEnabled";
constexpr char status_bar[] = "put_IsStatusBarEnabled";
constexpr char dev_tools[] = "put_AreDevToolsEnabled";
constexpr char context_menus[] = "put_AreDefaultContextMenusEnabled";
constexpr char zoom_control[] = "put_IsZoomControlEnabled";
constexpr char autofill[] = "put_IsGeneralAutofillEnabled";
constexpr char pinch_zoom[] = "put_IsPinchZoomEnabled";
constexpr char swipe[] = "put_IsSwipeNavigationEnabled";
constexpr char non_client[] = "put_IsNonClientRegionSupportEnabled";

HRESULT STDMETHODCALLTYPE get_browser_keys(Object*, BOOL* enabled) {
    *enabled = browser().control.browser_keys;
    return S_OK;
}

// Unlike the other settings this one is remembered, as the program can read it back through
// get_browser_keys. Any nonzero value is stored as true.
HRESULT STDMETHODCALLTYPE put_browser_keys(Object*, BOOL enabled) {
    record("settings.put_AreBrowserAcceleratorKeysEnabled " + std::to_string(enabled));
    browser().control.browser_keys = enabled != FALSE;
    return S_OK;
}

// One table serves all versions of the interface, since each later version only appends methods to
// the one before. The slot number is therefore the method's position counted through the whole
// chain, with 3 as the first after IUnknown.
Object* make_settings() {
    static const Slot* slots = slot_table(39,
                                          {{4, Slot(&put_setting<script_enabled>)},
                                           {23, Slot(&get_browser_keys)},
                                           {24, Slot(&put_browser_keys)},
                                           {10, Slot(&put_setting<status_bar>)},
                                           {12, Slot(&put_setting<dev_tools>)},
                                           {14, Slot(&put_setting<context_menus>)},
                                           {18, Slot(&put_setting<zoom_control>)},
                                           {28, Slot(&put_setting<autofill>)},
                                           {30, Slot(&put_setting<pinch_zoom>)},
                                           {32, Slot(&put_setting<swipe>)},
                                           {38, Slot(&put_setting<non_client>)}});
    auto* settings = new Object{};
    std::vector<const GUID*> iids = {&iid_settings};
    // An old runtime differs only in the interfaces it offers: the table stays the same, but the
    // program is given no identifier through which to reach the later slots.
    if (!script().old_runtime) {
        iids.insert(iids.end(), {&iid_settings3, &iid_settings4, &iid_settings5, &iid_settings6, &iid_settings9});
    }
    adopt(settings, slots, "settings", iids);
    return settings;
}

// ---- the web view: ICoreWebView2 and, unless the runtime is old, _4 and _22

struct WebView {
    Object base;
    Object* settings;
};

HRESULT STDMETHODCALLTYPE get_settings(WebView* self, void** settings) {
    record("webview.get_Settings");
    *settings = hand_out<void>(self->settings);
    return S_OK;
}

// The runtime starts the navigation later, on the caller's thread: first
// NavigationStarting, then, unless the handler cancelled it, the page.
HRESULT STDMETHODCALLTYPE navigate(Object*, LPCWSTR uri) {
    record("webview.Navigate \"" + utf8(uri) + "\"");
    // A scripted failure returns before anything is queued, so a Navigate that fails raises no
    // event and starts no page.
    if (const HRESULT failed = scripted_failure("navigate"); FAILED(failed)) return failed;
    if (!script().close_file.empty()) {
        // The program following its debuggee navigates again from a thread of
        // its own: the runtime must see every Navigate on the window's thread.
        check(GetWindowThreadProcessId(GetAncestor(browser().host, GA_ROOT), nullptr) == GetCurrentThreadId(),
              "Navigate is called on the window's thread");
    }
    // The address is copied into the step, because the caller's string need not exist any more
    // when the step runs.
    post_step([address = std::wstring(uri)] {
        if (!raise_navigation_starting(false, address)) return;
        // Set only once the navigation is allowed, so a cancelled one leaves the previous address
        // in place for a later Reload. It has to precede start_page, whose steps request this
        // address.
        browser().navigated = address;
        reset_user_zoom();
        start_page();
    });
    return S_OK;
}

// The runtime loads the page's document again: NavigationStarting, then the page.
HRESULT STDMETHODCALLTYPE reload(Object*) {
    record("webview.Reload");
    post_step([] {
        if (!raise_navigation_starting(false, browser().navigated)) return;
        reset_user_zoom();
        start_page();
    });
    return S_OK;
}

// Keeps the program's handler, as the runtime does until the web view closes.
HRESULT add_handler(const char* event, void* handler, const GUID& iid, void*& kept, EventRegistrationToken* token) {
    kept = keep_handler(handler, iid, event);
    static INT64 next_token = 1;
    // The counter is shared by the web view's events, so registrations for different events get
    // different tokens. A caller that passes no token uses up no number.
    if (token != nullptr) token->value = next_token++;
    record(std::string("webview.add_") + event);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE add_new_window_requested(Object*, void* handler, EventRegistrationToken* token) {
    return add_handler("NewWindowRequested", handler, iid_new_window_requested_event_handler,
                       browser().page.new_window_requested, token);
}
HRESULT STDMETHODCALLTYPE add_web_resource_requested(Object*, void* handler, EventRegistrationToken* token) {
    return add_handler("WebResourceRequested", handler, iid_web_resource_requested_event_handler,
                       browser().page.web_resource_requested, token);
}
HRESULT STDMETHODCALLTYPE add_window_close_requested(Object*, void* handler, EventRegistrationToken* token) {
    return add_handler("WindowCloseRequested", handler, iid_window_close_requested_event_handler,
                       browser().page.window_close_requested, token);
}
HRESULT STDMETHODCALLTYPE add_download_starting(Object*, void* handler, EventRegistrationToken* token) {
    return add_handler("DownloadStarting", handler, iid_download_starting_event_handler,
                       browser().page.download_starting, token);
}

HRESULT STDMETHODCALLTYPE add_navigation_starting(Object*, void* handler, EventRegistrationToken* token) {
    return add_handler("NavigationStarting", handler, iid_navigation_starting_event_handler,
                       browser().page.navigation_starting, token);
}
// Frame navigations use the same handler interface as top-level ones, hence the same identifier;
// only the place where the handler is kept tells them apart.
HRESULT STDMETHODCALLTYPE add_frame_navigation_starting(Object*, void* handler, EventRegistrationToken* token) {
    return add_handler("FrameNavigationStarting", handler, iid_navigation_starting_event_handler,
                       browser().page.frame_navigation_starting, token);
}

HRESULT STDMETHODCALLTYPE add_process_failed(Object*, void* handler, EventRegistrationToken* token) {
    return add_handler("ProcessFailed", handler, iid_process_failed_event_handler, browser().page.process_failed, token);
}

HRESULT STDMETHODCALLTYPE add_web_message_received(Object*, void* handler, EventRegistrationToken* token) {
    return add_handler("WebMessageReceived", handler, iid_web_message_received_event_handler,
                       browser().page.web_message_received, token);
}

// This wrapper and the next exist to give the slot its COM signature; they drop the object pointer
// and leave the work to the shared functions.
HRESULT STDMETHODCALLTYPE add_script_on_document_created(Object*, LPCWSTR script, void* handler) {
    return add_document_script(script, handler);
}

HRESULT STDMETHODCALLTYPE execute_script_slot(Object*, LPCWSTR script, void* handler) {
    return execute_script(script, handler);
}

HRESULT STDMETHODCALLTYPE add_filter(Object*, LPCWSTR uri, int context) {
    record("webview.AddWebResourceRequestedFilter \"" + utf8(uri) + "\" " + std::to_string(context));
    browser().page.filters.emplace_back(uri, context);
    return S_OK;
}

// The source kinds are recorded but not stored, so filter_passes treats this filter like one added
// without them.
HRESULT STDMETHODCALLTYPE add_filter_with_kinds(Object*, LPCWSTR uri, int context, unsigned kinds) {
    record("webview.AddWebResourceRequestedFilterWithRequestSourceKinds \"" + utf8(uri) + "\" " +
           std::to_string(context) + " " + std::to_string(kinds));
    browser().page.filters.emplace_back(uri, context);
    return S_OK;
}

// The same pointer serves ICoreWebView2, _4 and _22, because the later interfaces extend the
// first. Slot 75 is reached through _4 and slot 123 through _22, so both identifiers are left out
// for an old runtime.
Object* make_webview() {
    static const Slot* slots = slot_table(125,
                                          {{3, Slot(&get_settings)},
                                           {5, Slot(&navigate)},
                                           {7, Slot(&add_navigation_starting)},
                                           {17, Slot(&add_frame_navigation_starting)},
                                           {25, Slot(&add_process_failed)},
                                           {27, Slot(&add_script_on_document_created)},
                                           {29, Slot(&execute_script_slot)},
                                           {31, Slot(&reload)},
                                           {34, Slot(&add_web_message_received)},
                                           {44, Slot(&add_new_window_requested)},
                                           {55, Slot(&add_web_resource_requested)},
                                           {57, Slot(&add_filter)},
                                           {59, Slot(&add_window_close_requested)},
                                           {75, Slot(&add_download_starting)},
                                           {123, Slot(&add_filter_with_kinds)}});
    auto* webview = new WebView{};
    std::vector<const GUID*> iids = {&iid_webview};
    if (!script().old_runtime) iids.insert(iids.end(), {&iid_webview_4, &iid_webview_22});
    adopt(&webview->base, slots, "webview", iids);
    webview->settings = make_settings();
    return &webview->base;
}

// ---- the controller

HRESULT STDMETHODCALLTYPE put_is_visible(Object*, BOOL visible) {
    record("controller.put_IsVisible " + std::to_string(visible));
    return S_OK;
}

// A RECT holds edges, not a size, so the last two numbers are right and bottom. The bounds are
// recorded before the scripted result is returned, so a failing call is still seen in the record.
HRESULT STDMETHODCALLTYPE put_bounds(Object*, RECT bounds) {
    record("controller.put_Bounds " + std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " +
           std::to_string(bounds.right) + " " + std::to_string(bounds.bottom));
    return scripted_failure("bounds");
}

HRESULT STDMETHODCALLTYPE get_zoom_factor(Object*, double* factor) {
    if (factor == nullptr) return E_POINTER;
    *factor = browser().control.zoom;
    return S_OK;
}

// The program's factor becomes the page's default; one at or below 0 is refused.
HRESULT STDMETHODCALLTYPE put_zoom_factor(Object*, double factor) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", factor);
    record(std::string("controller.put_ZoomFactor ") + text);
    // Written as a negation so that NaN, for which every comparison is false, is refused together
    // with zero and negative factors. The record line comes first and thus shows refused values as
    // well.
    if (!(factor > 0)) return E_INVALIDARG;
    apply_zoom(factor);
    // Taken from the zoom that is now in force rather than from the argument, so the default
    // agrees with the page even if apply_zoom did not take the factor unchanged.
    browser().control.default_zoom = browser().control.zoom;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE add_zoom_factor_changed(Object*, void* handler, EventRegistrationToken* token) {
    browser().control.zoom_factor_changed =
        keep_handler(handler, iid_zoom_factor_changed_event_handler, "ZoomFactorChanged");
    // The controller's two events use the fixed tokens 1000 and 1001 and not the web view's
    // counter.
    if (token != nullptr) token->value = 1000;
    record("controller.add_ZoomFactorChanged");
    return S_OK;
}

HRESULT STDMETHODCALLTYPE add_accelerator_key_pressed(Object*, void* handler, EventRegistrationToken* token) {
    browser().control.accelerator_key_pressed =
        keep_handler(handler, iid_accelerator_key_pressed_event_handler, "AcceleratorKeyPressed");
    if (token != nullptr) token->value = 1001;
    record("controller.add_AcceleratorKeyPressed");
    return S_OK;
}

HRESULT STDMETHODCALLTYPE move_focus(Object*, int reason) {
    record("controller.MoveFocus " + std::to_string(reason));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE notify_position(Object*) {
    record("controller.NotifyParentWindowPositionChanged");
    return S_OK;
}

HRESULT STDMETHODCALLTYPE close_controller(Object*) {
    record("controller.Close");
    // The runtime lets go of the page's handlers when the web view closes.
    PageHandlers& page = browser().page;
    // The list holds the addresses of the stored pointers, so that the loop can clear them as well
    // as release them. Clearing makes a second Close find nothing to release, and a navigation
    // raised afterwards goes ahead without a handler. A handler kept for a new event has to be
    // added to this list.
    for (void** handler : {&page.web_resource_requested, &page.new_window_requested, &page.window_close_requested,
                           &page.download_starting, &page.navigation_starting, &page.frame_navigation_starting,
                           &page.web_message_received, &page.process_failed,
                           &browser().control.zoom_factor_changed, &browser().control.accelerator_key_pressed}) {
        if (*handler != nullptr) program_release(*handler);
        *handler = nullptr;
    }
    return S_OK;
}

// Valid once the completion step has stored the web view. Each call hands out that same object.
HRESULT STDMETHODCALLTYPE get_core_webview(Object*, void** webview) {
    record("controller.get_CoreWebView2");
    *webview = hand_out<void>(browser().webview);
    return S_OK;
}

Object* make_controller() {
    static const Slot* slots = slot_table(26,
                                          {{4, Slot(&put_is_visible)},
                                           {6, Slot(&put_bounds)},
                                           {7, Slot(&get_zoom_factor)},
                                           {8, Slot(&put_zoom_factor)},
                                           {9, Slot(&add_zoom_factor_changed)},
                                           {12, Slot(&move_focus)},
                                           {19, Slot(&add_accelerator_key_pressed)},
                                           {23, Slot(&notify_position)},
                                           {24, Slot(&close_controller)},
                                           {25, Slot(&get_core_webview)}});
    auto* controller = new Object{};
    adopt(controller, slots, "controller", {&iid_controller});
    return controller;
}

// ---- controller options

HRESULT STDMETHODCALLTYPE put_private_mode(Object*, BOOL value) {
    record("controller_options.put_IsInPrivateModeEnabled " + std::to_string(value));
    return S_OK;
}

// ---- the environment: ICoreWebView2Environment and, unless old, 10

void complete_controller(void* handler) {
    void* completed = keep_handler(handler, iid_controller_completed_handler, "controller completion");
    post_step([completed] {
        const HRESULT failed = scripted_failure("controller_completion");
        Object* controller = nullptr;
        // On a scripted failure nothing is made, and the handler gets the error code together with
        // a null controller.
        if (SUCCEEDED(failed)) {
            controller = make_controller();
            browser().controller = controller;
            // The web view must be stored before the handler is called, because the program can
            // ask the controller for it from inside that call.
            browser().webview = make_webview();
        }
        record("controller completion " + hex(failed));
        call_slot(completed, 3, failed, static_cast<void*>(controller));
        program_release(completed);
    });
}

// Stores the host that later steps use to find the top-level window, so both create calls run it
// before they queue the completion. The size recorded is the host's client area at the moment of
// the call, and a title longer than 63 characters is cut.
void note_host(HWND host) {
    browser().host = host;
    HWND top = GetAncestor(host, GA_ROOT);
    wchar_t title[64] = {};
    GetWindowTextW(top, title, 64);
    RECT client{};
    GetClientRect(host, &client);
    record("host window: child of \"" + utf8(title) + "\", " + std::to_string(client.right) + "x" +
           std::to_string(client.bottom) + ", named " + window_text(host));
}

HRESULT STDMETHODCALLTYPE create_controller(Object*, HWND host, void* handler) {
    record("environment.CreateCoreWebView2Controller");
    note_host(host);
    complete_controller(handler);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE create_controller_options(Object*, void** options) {
    record("environment.CreateCoreWebView2ControllerOptions");
    static const Slot* slots = slot_table(7, {{6, Slot(&put_private_mode)}});
    auto* made = new Object{};
    adopt(made, slots, "controller_options", {&iid_controller_options});
    *options = hand_out<void>(made);
    drop_own(made);
    return S_OK;
}

// Looks at the options only to record whether there are any; what the program set on them was
// recorded when it was set. From here on the path is the same as for create_controller.
HRESULT STDMETHODCALLTYPE create_controller_with_options(Object*, HWND host, void* options, void* handler) {
    record(std::string("environment.CreateCoreWebView2ControllerWithOptions") +
           (options == nullptr ? " without options" : ""));
    note_host(host);
    complete_controller(handler);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE create_response(Object*, IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                          void** response) {
    static const Slot* slots = slot_table(10, {});
    // Missing texts become "(null)", since a wide string can't be built from a null pointer. The
    // marker also keeps a missing reason or header apart from an empty one in the comparisons.
    auto* made = new Response{{}, content, status, reason ? reason : L"(null)", headers ? headers : L"(null)"};
    // The response keeps the stream after this call returns, and raise_request reads the body from
    // it later, so it needs a reference of its own.
    if (content != nullptr) content->AddRef();
    adopt(&made->base, slots, "response", {&iid_web_resource_response});
    *response = hand_out<void>(&made->base);
    // Leaves the program as the only holder. That is why raise_request finds the harness's share
    // at zero for a response and has to subtract the reference from put_Response separately.
    drop_own(&made->base);
    return S_OK;
}

}  // namespace

// The start of the chain, stored in browser() while the harness keeps its own reference. Slots 20
// and 21, for creating a controller with options, belong to ICoreWebView2Environment10, so an old
// runtime does not offer that identifier and the program has to use slot 3.
Object* make_environment() {
    static const Slot* slots = slot_table(23,
                                          {{3, Slot(&create_controller)},
                                           {4, Slot(&create_response)},
                                           {20, Slot(&create_controller_options)},
                                           {21, Slot(&create_controller_with_options)}});
    auto* environment = new Object{};
    std::vector<const GUID*> iids = {&iid_environment};
    if (!script().old_runtime) iids.push_back(&iid_environment10);
    adopt(environment, slots, "environment", iids);
    browser().environment = environment;
    return environment;
}

}  // namespace standin
