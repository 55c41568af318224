// The GTK window asks the window's navigation rule (window/navigation_rule.h)
// about each navigation of its web view; new windows are refused elsewhere
// (the web view's "create" signal).
#pragma once

#include <string>

#include <webkit2/webkit2.h>

// What the rule compares against: the address the window was sent to last.
struct NavigationPolicy {
    std::string start_address;
};

// Keeps `web_view` within the origin of `start_address` from its first load
// on. `policy` lives as long as the web view.
void keep_navigation_in_origin(WebKitWebView* web_view, NavigationPolicy& policy, const char* start_address);

// The program sends the window to the front-end of another target (--follow):
// that address is the start address from now on, for pages without an origin
// (an override such as data:) as for the others.
void move_start_address(NavigationPolicy& policy, const char* start_address);
