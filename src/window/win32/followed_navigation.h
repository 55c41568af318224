// A new front-end address handed from another thread to the window's thread,
// which alone may touch the web view: posted to the window as a message that
// carries the address, served by the window's procedure.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "window/win32/web_view_fit.h"

inline constexpr UINT navigation_request_message = WM_APP + 2;

// From any thread. The address goes in its http://devtools. form, as the
// first navigation's did. False when the window is gone.
bool post_navigation_request(HWND window, std::string_view frontend_url);

// In the window's procedure: for a navigation request, takes the address it
// carries, makes it the navigation rule's `start_address` and navigates the
// web view of `fit` there (nothing when the web view is gone). Other messages
// pass untouched.
void serve_navigation_request(const WebViewFit& fit, std::string& start_address, UINT message, LPARAM lparam);
