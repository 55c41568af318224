// With --follow the window moves to each new target of the inspector. A
// front-end that is up and attached is moved inside the page, the way a
// DevTools host re-attaches its main target: no reload, so the console, the
// open files and the selection stay, and the new target is attached in the
// time a WebSocket takes to open. Anything else (a page still loading, a
// front-end without that entry, another page) gets the address loaded, and
// every targets_per_page-th target gets it loaded in a new web process, so
// that what the page keeps of old targets stays bounded.
#pragma once

#include <webkit2/webkit2.h>

#include "window/follow_targets.h"
#include "window/gtk/module/navigation_policy.h"

// Shows the front-end at `start_address` in `web_view`: in place when only the
// target differs from the page's own address, by loading it otherwise. The
// address becomes `policy`'s start address.
void switch_target(WebKitWebView* web_view, NavigationPolicy& policy, TargetSwitches& switches,
                   const char* start_address);
