// The window shows the front-end it was opened on, and nothing else: the page
// may go to another address of the same origin as the start address (the
// embedded front-end's, or an override's), or reload; any other navigation is
// refused without a word, so a page cannot take the window, under the
// inspector's title, somewhere else. New windows are refused elsewhere
// (the web view's "create" signal).
#pragma once

#include <string>

#include <webkit2/webkit2.h>

struct NavigationOrigin {
    std::string scheme;  // lower case
    std::string host;    // lower case; empty for an address with no host (data:, about:), which has no origin to share
    int port = -1;       // the scheme's default filled in where GLib knows it
};

// What the rule compares against: the address the window was sent to last.
struct NavigationPolicy {
    std::string start_address;
    NavigationOrigin start;
};

// Keeps `web_view` within the origin of `start_address` from its first load
// on. `policy` lives as long as the web view.
void keep_navigation_in_origin(WebKitWebView* web_view, NavigationPolicy& policy, const char* start_address);

// The program sends the window to the front-end of another target (--follow):
// that address is the start address from now on, for pages without an origin
// (an override such as data:) as for the others.
void move_start_address(NavigationPolicy& policy, const char* start_address);
