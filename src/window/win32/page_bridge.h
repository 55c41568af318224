// The host bridge's carrier in the WebView2 window. The bridge script (the
// host bridge's host_bridge.js) is added for every document before its own
// scripts; the texts the page posts come as web messages, are read and
// checked by the shared code (window/host_bridge/) and acted on here; the
// answers run in the page with ExecuteScript. The window's keys reach it
// through the page, as the bridge's reports of the page's key presses; the
// page zoom is the controller's (controller_zoom.h). A save shows the common Save
// dialog, posted to the window so that no dialog opens inside one of the
// runtime's events; each piece of the content is appended to the chosen file
// as it arrives, so a large file is never held whole.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "window/host_bridge/host_actions.h"
#include "window/window_settings.h"
#include "window/win32/com/webview2_abi.h"
#include "window/win32/save_dialog.h"

inline constexpr UINT save_request_message = WM_APP + 3;

struct PageBridge {
    webview2::ICoreWebView2* webview = nullptr;        // one reference, from when the web view exists to WM_DESTROY
    HWND window = nullptr;                             // the top-level window: owns the Save dialog
    const std::string* frontend_address = nullptr;    // what the window shows now, which moves with --follow
    HostCore host;                                     // the page's calls, its saved files and loads
    SaveFolder folder;                                 // where the last save went
    bool* thread_started = nullptr;                    // set once a load runs on a thread of its own
    webview2::ICoreWebView2Controller* controller = nullptr;  // the shell's: zoomed through it
    double zoom = 1.0;                                 // the factor shown, as the runtime last reported it
    WindowSettings* remembered = nullptr;              // the shell's settings: a new zoom is written into them
    const std::wstring* settings_path = nullptr;       // and into their file; empty: nowhere
};

// Gives the host core this window's primitives; `bridge` stays where it is
// from then on.
void connect_host_core(PageBridge& bridge);

// Adds the bridge's scripts to every document the web view loads from now on.
HRESULT add_bridge_script(webview2::ICoreWebView2* webview);

// A text the page at `source` posted: acted on when the shared check takes
// it (sent from the front-end's origin), dropped otherwise.
void receive_bridge_message(PageBridge& bridge, std::string_view source, std::string_view text);

// In the window's procedure: the Save dialog a save asked for, then its
// answer; the pieces of loads; WM_DESTROY lets go of the web view. Other
// messages pass untouched.
void handle_page_bridge_message(PageBridge& bridge, UINT message, LPARAM lparam);
