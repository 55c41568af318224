// With --follow, each new target's front-end address is handed from the
// watcher's thread to the window's thread, which alone may touch the web
// view: posted to the window as a message that carries the address, served
// by the window's procedure. There the running front-end is moved to the new
// target in place by the shared re-attach script (the host bridge's
// follow_reattach.js), run with ExecuteScript; the page posts the script's outcome back as a web message,
// since ExecuteScript does not wait for a promise. A page that cannot move
// (still loading, another front-end, a failing script), and every
// targets_per_page-th target, get the address loaded with Navigate instead.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "window/follow_targets.h"
#include "window/win32/com/webview2_abi.h"

inline constexpr UINT navigation_request_message = WM_APP + 2;

// The two texts the re-attach script posts when it is done: the page is on
// the new target, or the address must be loaded.
inline constexpr std::string_view reattach_moved_message = R"({"id":0,"method":"targetReattached","args":[true]})";
inline constexpr std::string_view reattach_refused_message = R"({"id":0,"method":"targetReattached","args":[false]})";

// Following, on the window's thread.
struct FollowedPage {
    webview2::ICoreWebView2* webview = nullptr;  // one reference, from when the web view exists to WM_DESTROY
    std::string address;                         // where the program last sent the page, in its http://devtools. form:
                                                 // the navigation rule's start
    TargetSwitches switches;
    int awaiting = 0;                            // re-attach scripts whose outcome is still to come
};

// From any thread. The address goes in its http://devtools. form, as the
// first navigation's did. False when the window is gone.
bool post_navigation_request(HWND window, std::string_view frontend_url);

// In the window's procedure: for a navigation request, takes the address it
// carries and moves the page there, in place or by loading it (nothing when
// the web view is gone); WM_DESTROY lets go of the web view. Other messages
// pass untouched.
void handle_followed_page_message(FollowedPage& page, UINT message, LPARAM lparam);

// A message the page posted: when it is a re-attach outcome from the followed
// page's origin, settles the oldest re-attach still awaited (a refusal loads
// the newest address) and answers true; false for any other message.
bool take_reattach_outcome(FollowedPage& page, std::string_view source, std::string_view text);

// The script given to ExecuteScript: runs the re-attach body with `address`
// and posts its outcome; its own value is true when an outcome will come.
std::wstring reattach_script(std::string_view address);
