/*
 * Passes UTF-8 script to the web view as UTF-16 and ignores its result.
 */
#include "window/win32/page_script.h"

#include <string>

#include "platform/win32/wide_text.h"
#include "window/win32/webview2_handlers.h"

void run_in_page(webview2::ICoreWebView2* webview, std::string_view script) {
    if (webview == nullptr) return;
    const std::wstring text = utf16_from_utf8_lossy(script);
    webview2::ICoreWebView2ExecuteScriptCompletedHandler* done = make_execute_script_completed_handler({});
    webview->lpVtbl->ExecuteScript(webview, text.c_str(), done);
    // Gives up the factory's reference; a pending call holds its own.
    webview2::release(done);
}
