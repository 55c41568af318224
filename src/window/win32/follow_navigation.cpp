#include "window/win32/follow_navigation.h"

#include <memory>

#include "platform/win32/wide_text.h"
#include "window/host_bridge/host_message.h"
#include "window/host_bridge/page_reply.h"
#include "window/host_bridge/page_scripts.h"
#include "window/start_address.h"
#include "window/win32/webview2_handlers.h"

namespace {

using namespace webview2;

void load(FollowedPage& page) {
    page.awaiting = 0;  // the scripts still running go with the document
    const std::wstring address = utf16_from_utf8_lossy(page.address);
    // A refused navigation leaves the page as it is, like a poll that saw nothing.
    page.webview->lpVtbl->Navigate(page.webview, address.c_str());
}

void settle(FollowedPage& page, bool moved) {
    if (page.awaiting == 0 || page.webview == nullptr) return;  // nothing asked, or overtaken by a load
    if (moved) {
        --page.awaiting;
        return;
    }
    load(page);
}

void reattach_started(void* context, HRESULT error, std::wstring_view result_as_json) {
    // "true": the script runs and will post its outcome. Anything else (a
    // failure, a page without web messages) gets no outcome: load.
    if (SUCCEEDED(error) && result_as_json == L"true") return;
    settle(*static_cast<FollowedPage*>(context), false);
}

void move_to(FollowedPage& page, const std::string& address) {
    // The new target's front-end is where the window belongs from now on (the
    // navigation rule's start), for an address without an origin (an
    // override such as data:) as for others.
    page.address = wtf8_from_utf16(utf16_from_utf8_lossy(address));
    if (next_target_loads_page(page.switches)) {
        load(page);
        return;
    }
    ICoreWebView2ExecuteScriptCompletedHandler* started =
        make_execute_script_completed_handler({reattach_started, &page});
    const std::wstring script = reattach_script(page.address);
    const HRESULT result = page.webview->lpVtbl->ExecuteScript(page.webview, script.c_str(), started);
    release(started);
    if (FAILED(result)) {
        load(page);
        return;
    }
    ++page.awaiting;
}

}  // namespace

bool post_navigation_request(HWND window, std::string_view frontend_url) {
    auto address = std::make_unique<std::string>(http_form_start_address(frontend_url));
    if (window == nullptr || !PostMessageW(window, navigation_request_message, 0, reinterpret_cast<LPARAM>(address.get()))) {
        return false;
    }
    address.release();  // the window's procedure owns it now
    return true;
}

void handle_followed_page_message(FollowedPage& page, UINT message, LPARAM lparam) {
    if (message == WM_DESTROY) {
        release(page.webview);
        return;
    }
    if (message != navigation_request_message) return;
    std::unique_ptr<std::string> address(reinterpret_cast<std::string*>(lparam));
    if (page.webview == nullptr) return;
    move_to(page, *address);
}

bool take_reattach_outcome(FollowedPage& page, std::string_view source, std::string_view text) {
    const bool moved = text == reattach_moved_message;
    if (!moved && text != reattach_refused_message) return false;
    // Only the followed page speaks for itself.
    const std::string origin = page_origin(page.address);
    if (!origin.empty() && page_origin(source) == origin) settle(page, moved);
    return true;
}

std::wstring reattach_script(std::string_view address) {
    std::string script = "(() => {\n"
                         "const webview = globalThis.chrome?.webview;\n"
                         "if (typeof webview?.postMessage !== 'function') return false;\n"
                         "const report = (moved) => webview.postMessage(moved ? ";
    script += json_quote(reattach_moved_message);
    script += " : ";
    script += json_quote(reattach_refused_message);
    script += ");\n";
    script += reattach_target_call(address);
    script += ".then((moved) => report(moved === true), () => report(false));\nreturn true;\n})()";
    return utf16_from_utf8_lossy(script);
}
