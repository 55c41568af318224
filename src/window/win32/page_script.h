// Script text run in the front-end's page (the host bridge's answers and
// streamed resources), where its value is of no interest.
#pragma once

#include <string_view>

#include "window/win32/com/webview2_abi.h"

// ExecuteScript with `script` (UTF-8); nothing when the web view is gone.
void run_in_page(webview2::ICoreWebView2* webview, std::string_view script);
