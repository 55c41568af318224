// The runtime's processes ending under the window (ProcessFailed). A
// renderer that exits leaves the runtime's error page in the web view: the
// front-end is loaded again at the address the window follows (so it comes
// back attached to the same target), at most a few times a minute, so that a
// renderer that dies at every load does not keep the machine busy. A
// browser process that exits takes the web view with it: the program ends
// with a one-line report and status 1. A renderer that stops answering is
// left alone (it may come back; the user can still close the window).
#pragma once

#include <windows.h>

#include <deque>

#include "window/win32/com/webview2_abi.h"

struct WindowShell;

inline constexpr UINT process_failed_message = WM_APP + 0x21;

// The renderer restarts of the last minute, oldest first (GetTickCount64).
struct PageRestarts {
    std::deque<ULONGLONG> times;
};

inline constexpr int page_restarts_per_minute = 3;

// Whether a restart at `now` is allowed; when it is, it is counted.
bool take_page_restart(PageRestarts& restarts, ULONGLONG now);

// The report written when the browser process has ended, as the program's
// other failures are ("Error: " first).
inline constexpr char browser_process_ended_text[] = "the WebView2 browser process ended";

// Posts each failure's kind to `window`: nothing is done inside the event.
HRESULT add_process_failed_handler(webview2::ICoreWebView2* webview, HWND window);

// In the window's procedure: the failure a ProcessFailed event posted.
void handle_process_failed_message(WindowShell& shell, UINT message, WPARAM wparam);
