#include "window/win32/follow_finished.h"

#include <string>

#include "platform/win32/wide_text.h"
#include "window/host_bridge/page_scripts.h"
#include "window/win32/webview2_handlers.h"

using namespace webview2;

HRESULT let_finished_targets_go(ICoreWebView2* webview) {
    const std::wstring script = utf16_from_utf8_lossy(follow_finished_js);
    ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* added = make_add_script_completed_handler();
    const HRESULT result = webview->lpVtbl->AddScriptToExecuteOnDocumentCreated(webview, script.c_str(), added);
    release(added);
    return result;
}
