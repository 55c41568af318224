// The web view's profile folder (the runtime's user data folder: cache,
// settings, local storage). The runtime's own default lies beside the .exe,
// which fails where that folder cannot be written (Program Files, a
// read-only share) and leaves a stray folder everywhere else, so the window
// keeps its profile under the user's local application data instead, unless
// WEBVIEW2_USER_DATA_FOLDER or its policy name another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

// The folder the profile goes to: `override_folder` when it is given and not
// empty; else <local_app_data>\tarnix_inspector\WebView2; empty (the
// runtime's default) when neither is known.
std::wstring chosen_profile_folder(const std::optional<std::wstring>& override_folder,
                                   std::wstring_view local_app_data);

// The chosen folder for this program, created (with the folders above it)
// and found writable. Errors read "cannot use the web view's profile folder
// <folder>" with the OS error as cause.
Result<std::wstring> prepare_profile_folder();
