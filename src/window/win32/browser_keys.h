// The runtime's own browser keys. They are turned off (Settings3), so that
// every key reaches the front-end first, as in Chromium's DevTools window:
// the window's keys then come through the page (page_bridge.h). A runtime
// without that setting acts on them before the page (print, find, reload,
// its zoom, back and forward): there AcceleratorKeyPressed stops them, and
// the window's own among them (reload, zoom) are done by the window.
#pragma once

#include <windows.h>

#include <string>

#include "window/window_keys.h"
#include "window/win32/com/webview2_abi.h"

struct PageBridge;

inline constexpr UINT runtime_key_message = WM_APP + 0x20;

struct RuntimeKeyDecision {
    bool handled = false;                          // the runtime does nothing with it, the page never sees it
    WindowKeyAction action = WindowKeyAction::none;  // what the window does for it
};

// For a key the runtime raises AcceleratorKeyPressed for: `virtual_key`
// pressed (not released) with the modifiers held, while the runtime's
// browser keys are on or off.
RuntimeKeyDecision runtime_key_decision(UINT virtual_key, bool pressed, bool ctrl, bool shift, bool alt,
                                        bool browser_keys_on);

// Turns the browser keys off; false when the runtime has no such setting.
bool turn_browser_keys_off(webview2::ICoreWebView2Settings* settings, HRESULT& result);

// Handles the keys on `controller` by the rule above, posting the window's
// action to `window` (nothing else is done inside the runtime's wait).
HRESULT add_runtime_key_handler(webview2::ICoreWebView2Controller* controller, HWND window, bool browser_keys_on);

// In the window's procedure: the action a runtime key posted, done on the
// page `bridge` shows at `frontend_address`.
void handle_runtime_key_message(PageBridge& bridge, const std::string& frontend_address, UINT message,
                                WPARAM wparam);
