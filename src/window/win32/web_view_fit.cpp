/*
 * Keeps the web view's bounds, position notice and focus in step with its parent window. Messages
 * do nothing while there is no controller; fit_web_view_to_client itself needs a valid one.
 */
#include "window/win32/web_view_fit.h"

HRESULT fit_web_view_to_client(const WebViewFit& fit) {
    RECT client{};
    if (!GetClientRect(fit.window, &client)) return HRESULT_FROM_WIN32(GetLastError());
    const RECT bounds{0, 0, client.right - client.left, client.bottom - client.top};
    const HRESULT result = fit.controller->lpVtbl->put_Bounds(fit.controller, bounds);
    if (FAILED(result)) return result;
    // The asynchronous flag keeps this thread from waiting when another thread owns the host
    // window.
    if (!SetWindowPos(fit.host, nullptr, 0, 0, bounds.right, bounds.bottom,
                      SWP_ASYNCWINDOWPOS | SWP_NOACTIVATE | SWP_NOZORDER)) {
        return HRESULT_FROM_WIN32(GetLastError());
    }
    return S_OK;
}

void handle_web_view_fit_message(WebViewFit& fit, UINT message, WPARAM wparam) {
    if (fit.controller == nullptr) return;
    switch (message) {
    case WM_SIZE:
        // A minimised window has no useful client size, so the web view keeps its last bounds.
        if (wparam != SIZE_MINIMIZED) fit_web_view_to_client(fit);
        break;
    case WM_MOVE:
    case WM_MOVING:
        fit.controller->lpVtbl->NotifyParentWindowPositionChanged(fit.controller);
        break;
    case WM_SETFOCUS:
    case WM_ENTERSIZEMOVE:
        fit.controller->lpVtbl->MoveFocus(fit.controller, webview2::move_focus_reason_programmatic);
        break;
    case WM_DESTROY:
        webview2::release(fit.controller);
        break;
    default:
        break;
    }
}
