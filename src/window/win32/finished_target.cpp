#include "window/win32/finished_target.h"

#include <string>

#include "platform/win32/wide_text.h"
#include "window/win32/webview2_handlers.h"

// Embedded from the host bridge's let_finished_target_go.js.
extern const char let_finished_target_go_js[];

using namespace webview2;

HRESULT let_finished_targets_go(ICoreWebView2* webview) {
    const std::wstring script = utf16_from_utf8_lossy(let_finished_target_go_js);
    ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* added = make_add_script_completed_handler();
    const HRESULT result = webview->lpVtbl->AddScriptToExecuteOnDocumentCreated(webview, script.c_str(), added);
    release(added);
    return result;
}
