// The environment options object handed to the loader: browser arguments and
// UI language set by us, every other option at its default.
#pragma once

#include <string>

#include "window/win32/webview2_abi.h"

// The switches the browser starts with: the out-of-process UI features and
// SmartScreen off, and media may play without a user gesture.
inline constexpr wchar_t web_view_browser_arguments[] =
    L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required";

// The runtime version we need at least, as an SDK states its own: 86.0.616.0
// is the first runtime that offers every interface we call unconditionally
// (the environment, controller, web view and settings slots we use); newer
// interfaces are asked for with QueryInterface and skipped when missing. The
// options report it, and our runtime search skips installed runtimes below it.
inline constexpr wchar_t target_compatible_browser_version[] = L"86.0.616.0";

// A new object with one reference, owned by the caller.
webview2::ICoreWebView2EnvironmentOptions* make_environment_options(std::wstring browser_arguments,
                                                                    std::wstring language);
