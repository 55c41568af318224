/*
 * Takes browser keys away from the web view and turns some into actions of the window. The handler
 * registered by add_runtime_key_handler asks runtime_key_decision about each key event, marks the
 * taken ones handled and posts the action to the window. handle_runtime_key_message carries it out
 * when that message arrives, after the runtime's callback has returned.
 */
#include "window/win32/browser_keys.h"

#include "platform/win32/wide_text.h"
#include "window/win32/com/com_object.h"
#include "window/win32/controller_zoom.h"
#include "window/win32/page_bridge.h"

namespace {

using namespace webview2;

// The dedicated keys count under any modifiers. The arrows need Alt without Ctrl, so AltGr with an
// arrow stays the page's.
bool is_back_or_forward(UINT key, bool ctrl, bool alt) {
    if (key == VK_BROWSER_BACK || key == VK_BROWSER_FORWARD) return true;
    return alt && !ctrl && (key == VK_LEFT || key == VK_RIGHT);
}

// Shift is not asked for, so Ctrl+Shift+R reloads as Ctrl+R does.
WindowKeyAction window_action(UINT key, bool ctrl, bool alt) {
    if (alt) return WindowKeyAction::none;  // AltGr is Ctrl+Alt: a character, never ours
    if (key == VK_F5) return WindowKeyAction::reload;
    if (!ctrl) return WindowKeyAction::none;
    switch (key) {
    case 'R': return WindowKeyAction::reload;
    case VK_OEM_PLUS:
    case VK_ADD: return WindowKeyAction::zoom_in;
    case VK_OEM_MINUS:
    case VK_SUBTRACT: return WindowKeyAction::zoom_out;
    case '0':
    case VK_NUMPAD0: return WindowKeyAction::reset_zoom;
    default: return WindowKeyAction::none;
    }
}

// The runtime's other browser keys: print, find, its developer tools, search.
bool is_other_browser_key(UINT key, bool ctrl, bool shift, bool alt) {
    if (key == VK_F3 || key == VK_F12 || key == VK_BROWSER_SEARCH || key == VK_BROWSER_REFRESH) return true;
    if (!ctrl || alt) return false;
    // C is taken only with Shift: plain Ctrl+C has to reach the page as copy.
    return key == 'P' || key == 'F' || key == 'G' || (shift && key == 'C');
}

// The COM object given to the controller. The runtime passes back only the `com` pointer, from
// which object_of gets the window and the flag.
struct AcceleratorKeyPressed {
    ICoreWebView2AcceleratorKeyPressedEventHandler com;
    ULONG refs;
    HWND window;
    bool browser_keys_on;
    static constexpr const GUID& iid = iid_accelerator_key_pressed_event_handler;
};

// The high bit of GetKeyState means down; the low bit is only the toggle state.
bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The runtime waits for this: Handled first, the action only posted.
HRESULT STDMETHODCALLTYPE accelerator_key_pressed(ICoreWebView2AcceleratorKeyPressedEventHandler* self,
                                                  ICoreWebView2Controller*,
                                                  ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    const auto* handler = com_object::object_of<AcceleratorKeyPressed>(self);
    KeyEventKind kind = key_down;
    UINT key = 0;
    if (FAILED(args->lpVtbl->get_KeyEventKind(args, &kind)) || FAILED(args->lpVtbl->get_VirtualKey(args, &key))) {
        return S_OK;
    }
    const bool pressed = kind == key_down || kind == system_key_down;
    // A system key event counts as Alt held, whatever GetKeyState says.
    const RuntimeKeyDecision decision =
        runtime_key_decision(key, pressed, held(VK_CONTROL), held(VK_SHIFT), held(VK_MENU) || kind == system_key_down ||
                                                                               kind == system_key_up,
                             handler->browser_keys_on);
    if (!decision.handled) return S_OK;
    args->lpVtbl->put_Handled(args, TRUE);
    // The action is none for blocked browser keys and for releases: those are swallowed without a
    // message.
    if (decision.action != WindowKeyAction::none) {
        PostMessageW(handler->window, runtime_key_message, static_cast<WPARAM>(decision.action), 0);
    }
    return S_OK;
}

// The slots must keep COM's order: the three IUnknown methods, then Invoke.
constexpr ICoreWebView2AcceleratorKeyPressedEventHandlerVtbl accelerator_key_pressed_vtbl = {
    {com_object::query_interface<AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler>,
     com_object::add_ref<AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler>,
     com_object::release<AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler>},
    accelerator_key_pressed,
};

}  // namespace

// Ctrl+R gives {true, reload} when pressed and {true, none} when released, so the release is kept
// from the page too but does not reload again. An empty result leaves the key to the web view.
RuntimeKeyDecision runtime_key_decision(UINT virtual_key, bool pressed, bool ctrl, bool shift, bool alt,
                                        bool browser_keys_on) {
    // Off, every key is the page's: the window's come through its reports.
    if (!browser_keys_on) return {};
    if (is_back_or_forward(virtual_key, ctrl, alt) || is_other_browser_key(virtual_key, ctrl, shift, alt)) {
        return {true, WindowKeyAction::none};
    }
    const WindowKeyAction action = window_action(virtual_key, ctrl, alt);
    if (action == WindowKeyAction::none) return {};
    return {true, pressed ? action : WindowKeyAction::none};
}

// `result` is written only when the settings offer ICoreWebView2Settings3; without it the function
// returns false and the caller's value stays.
bool turn_browser_keys_off(ICoreWebView2Settings* settings, HRESULT& result) {
    auto* settings3 = query<ICoreWebView2Settings3>(settings, iid_settings3);
    if (settings3 == nullptr) return false;
    result = settings3->lpVtbl->put_AreBrowserAcceleratorKeysEnabled(settings3, FALSE);
    release(settings3);
    return SUCCEEDED(result);
}

HRESULT add_runtime_key_handler(ICoreWebView2Controller* controller, HWND window, bool browser_keys_on) {
    // The object starts with one reference, this function's own, released below. A successful
    // registration holds its own reference and keeps the handler alive; after a failed one the
    // release frees it.
    ICoreWebView2AcceleratorKeyPressedEventHandler* handler =
        &(new AcceleratorKeyPressed{{&accelerator_key_pressed_vtbl}, 1, window, browser_keys_on})->com;
    EventRegistrationToken token{};
    const HRESULT result = controller->lpVtbl->add_AcceleratorKeyPressed(controller, handler, &token);
    release(handler);
    return result;
}

void handle_runtime_key_message(PageBridge& bridge, const std::string& frontend_address, UINT message,
                                WPARAM wparam) {
    // A key message that arrives while there is no web view is dropped.
    if (message != runtime_key_message || bridge.webview == nullptr) return;
    switch (static_cast<WindowKeyAction>(wparam)) {
    case WindowKeyAction::zoom_in: zoom_page(bridge, ZoomChange::in); break;
    case WindowKeyAction::zoom_out: zoom_page(bridge, ZoomChange::out); break;
    case WindowKeyAction::reset_zoom: zoom_page(bridge, ZoomChange::reset); break;
    case WindowKeyAction::reload: {
        // Reload navigates to the given front-end address, not to wherever the page is now.
        const std::wstring address = utf16_from_utf8_lossy(frontend_address);
        bridge.webview->lpVtbl->Navigate(bridge.webview, address.c_str());
        break;
    }
    // The handler posts neither: window_action does not return close, and none is filtered out
    // before posting.
    case WindowKeyAction::close:
    case WindowKeyAction::none: break;
    }
}
