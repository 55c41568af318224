// Network resources the front-end asks its host for (source maps and the
// files they name, which its page may not fetch itself): a file of this
// machine, read on the window's thread, or an http or https address, fetched
// on a thread of its own that posts what it gets to the window. The text goes
// into the front-end's stream as it comes, whole characters at a time, then
// the call is answered with the outcome; at most network_resource_max_bytes.
#pragma once

#include <windows.h>

#include <cstdint>

#include "window/host_bridge/host_message.h"
#include "window/win32/com/webview2_abi.h"

inline constexpr UINT network_piece_message = WM_APP + 4;

// Starts the load; `window` receives a web load's pieces. Sets
// `*thread_started` when a thread of its own began.
void load_network_resource(webview2::ICoreWebView2* webview, HWND window, std::uint64_t id,
                           const LoadNetworkResourceCall& call, bool* thread_started);

// In the window's procedure: a piece of a web load, run in the page (nothing
// when the web view is gone). Other messages pass untouched.
void handle_network_piece_message(webview2::ICoreWebView2* webview, UINT message, LPARAM lparam);
