// The start of the WebView2 environment's creation: through Microsoft's
// WebView2Loader.dll when it lies beside the program, else straight through
// the installed Evergreen runtime, so that the .exe needs nothing else.
#pragma once

#include <windows.h>

#include <string>

#include "window/win32/com/webview2_abi.h"

struct EnvironmentStart {
    bool called;     // false: neither the loader nor a runtime was found
    HRESULT result;  // the call's result, or why nothing was found
};

// Starts creating the environment with `options` and `handler`: no browser
// folder and `user_data_folder` ("" for the runtime's default location)
// unless the loader's documented overrides say otherwise. With no loader and
// no runtime the result is 0x80070002, as the loader's own.
EnvironmentStart start_environment_creation(webview2::ICoreWebView2EnvironmentOptions* options,
                                            webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                                            const std::wstring& user_data_folder);
