// With --follow, a debuggee whose script has ended is let go: every document
// the web view creates from now on closes its connection to a target whose
// main context is gone (the host bridge's follow_finished.js).
#pragma once

#include "window/win32/com/webview2_abi.h"

// Before the window's loop runs: the first page is not created until the
// loop answers its requests, so it has the script too.
HRESULT let_finished_targets_go(webview2::ICoreWebView2* webview);
