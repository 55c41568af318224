// WebView2Loader.dll, loaded at run time: without it (no runtime installed, or
// the loader not beside the program) creation of the web view fails with the
// loader's own error.
#pragma once

#include <windows.h>

#include "window/win32/webview2_abi.h"

struct LoaderEntry {
    webview2::CreateEnvironmentWithOptions create_environment;  // null when not found
    HRESULT failure;                                            // why, when not found
};

// Loads the loader once per process and looks up its entry point by name.
LoaderEntry find_webview2_loader();
