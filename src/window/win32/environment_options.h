// The environment options object handed to the loader: browser arguments and
// UI language set by us, every other option at its default.
#pragma once

#include <string>

#include "window/win32/com/webview2_abi.h"
#include "window/win32/loader/runtime_version.h"

// The switches the browser starts with: the out-of-process UI features and
// SmartScreen off, and media may play without a user gesture.
inline constexpr wchar_t web_view_browser_arguments[] =
    L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required";

// A new object with one reference, owned by the caller.
webview2::ICoreWebView2EnvironmentOptions* make_environment_options(std::wstring browser_arguments,
                                                                    std::wstring language);
