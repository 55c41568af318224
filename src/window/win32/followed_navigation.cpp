#include "window/win32/followed_navigation.h"

#include <memory>
#include <string>

#include "platform/win32/wide_text.h"
#include "window/start_address.h"

bool post_navigation_request(HWND window, std::string_view frontend_url) {
    auto address = std::make_unique<std::string>(http_form_start_address(frontend_url));
    if (window == nullptr || !PostMessageW(window, navigation_request_message, 0, reinterpret_cast<LPARAM>(address.get()))) {
        return false;
    }
    address.release();  // the window's procedure owns it now
    return true;
}

void serve_navigation_request(const WebViewFit& fit, std::string& start_address, UINT message, LPARAM lparam) {
    if (message != navigation_request_message) return;
    const std::unique_ptr<std::string> address(reinterpret_cast<std::string*>(lparam));
    if (fit.controller == nullptr) return;
    webview2::ICoreWebView2* webview = nullptr;
    if (FAILED(fit.controller->lpVtbl->get_CoreWebView2(fit.controller, &webview)) || webview == nullptr) return;
    // The new target's front-end is where the window belongs from now on, for
    // an address without an origin (an override such as data:) as for others.
    const std::wstring wide = utf16_from_utf8_lossy(*address);
    start_address = wtf8_from_utf16(wide);
    // A refused navigation leaves the page as it is, like a poll that saw nothing.
    webview->lpVtbl->Navigate(webview, wide.c_str());
    webview2::release(webview);
}
