// A web process that ends by itself (a crash, the system's memory limit)
// leaves the web view blank: the window loads the front-end again in a new
// one, on the target it showed, at the rate window/page_recovery.h allows,
// and says why on standard error.
#pragma once

#include <webkit2/webkit2.h>

#include "window/gtk/module/navigation_policy.h"
#include "window/page_recovery.h"

struct WebProcessRecovery {
    PageRecoveries recoveries;
    guint pending_load = 0;  // the timer of a load waiting for its turn, or 0
};

// Loads `address` in a web process of its own: the page's process is ended
// first, and with it all that the page kept (a page moved from target to
// target in place keeps some of each, which a load in the same process does
// not give back). The end is the window's own: nothing is said about it.
void load_in_new_web_process(WebKitWebView* web_view, const char* address);

// `policy` names the target shown (the followed one under --follow); both
// records live as long as the web view.
void recover_web_process(WebKitWebView* web_view, WebProcessRecovery& recovery, const NavigationPolicy& policy);
