#include "window/win32/followed_navigation.h"

#include <memory>
#include <string>

#include "platform/win32/wide_text.h"
#include "window/start_address.h"

bool post_navigation_request(HWND window, std::string_view frontend_url) {
    auto address = std::make_unique<std::wstring>(utf16_from_utf8_lossy(http_form_start_address(frontend_url)));
    if (window == nullptr || !PostMessageW(window, navigation_request_message, 0, reinterpret_cast<LPARAM>(address.get()))) {
        return false;
    }
    address.release();  // the window's procedure owns it now
    return true;
}

void serve_navigation_request(const WebViewFit& fit, UINT message, LPARAM lparam) {
    if (message != navigation_request_message) return;
    const std::unique_ptr<std::wstring> address(reinterpret_cast<std::wstring*>(lparam));
    if (fit.controller == nullptr) return;
    webview2::ICoreWebView2* webview = nullptr;
    if (FAILED(fit.controller->lpVtbl->get_CoreWebView2(fit.controller, &webview)) || webview == nullptr) return;
    // A refused navigation leaves the page as it is, like a poll that saw nothing.
    webview->lpVtbl->Navigate(webview, address->c_str());
    webview2::release(webview);
}
