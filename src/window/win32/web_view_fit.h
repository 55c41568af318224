// Keeps the web view at the window's client area: the window's messages pass
// through this handling first (from the moment the web view exists until the
// process ends), then on to the window's own procedure.
#pragma once

#include <windows.h>

#include "window/win32/com/webview2_abi.h"

struct WebViewFit {
    HWND window = nullptr;                                 // the top-level window
    HWND host = nullptr;                                   // the child window the web view lives in
    webview2::ICoreWebView2Controller* controller = nullptr;  // one reference, held while installed
};

// Sets the controller's bounds to (0, 0, client width, client height) and
// resizes the host to match. The first failing call's result, else S_OK.
HRESULT fit_web_view_to_client(const WebViewFit& fit);

// WM_SIZE (not minimised): fit. WM_MOVE, WM_MOVING: tell the runtime the
// window moved. WM_SETFOCUS, WM_ENTERSIZEMOVE: focus into the web view.
// WM_DESTROY: release the controller and stop. Failures are ignored.
void handle_web_view_fit_message(WebViewFit& fit, UINT message, WPARAM wparam);
