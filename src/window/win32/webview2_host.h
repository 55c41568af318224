// The web view inside the inspector window: the host child window, the
// WebView2 environment and controller with their fixed settings, the page's
// events, the devtools scheme and the navigation to the start address.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "base/result.h"
#include "window/win32/com/webview2_abi.h"
#include "window/win32/window_shell.h"

struct WebViewHost {
    HWND host = nullptr;                                     // child window of the top-level window
    webview2::ICoreWebView2Environment* environment = nullptr;
    webview2::ICoreWebView2Controller* controller = nullptr;
    webview2::ICoreWebView2* webview = nullptr;
};

// Creates the web view in `shell`'s window, registers the devtools scheme,
// holds its navigations and its frames' to the window's navigation rule from
// `shell.followed.address`, navigates to `frontend_url` (in its http://devtools.
// form, which becomes that start address), installs the
// handling that keeps it at the client area, shows and focuses it; the
// profile goes to profile_folder.h's folder, the zoom starts at the shell's
// remembered factor. Errors read "cannot use the web view's profile folder
// <folder>" with the OS error, or "failed to create webview (is the WebView2
// runtime installed?)" with the web view layer's text as cause; what was
// made is released first.
Result<WebViewHost> create_web_view(WindowShell& shell, const std::string& frontend_url);

// Dispatches the thread's messages until `arrived` is set by a completion
// handler. Nothing, or the failure's text when the thread is quitting or the
// wait fails.
std::optional<std::string> wait_for_runtime(const bool& arrived);
