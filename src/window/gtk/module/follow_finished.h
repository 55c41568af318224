// With --follow, a debuggee whose script has ended is let go: every page the
// web view loads from now on closes its connection to a target whose main
// context is gone (the host bridge's follow_finished.js).
#pragma once

#include <webkit2/webkit2.h>

// Before the web view's first page is committed (the window's loop has not
// run yet), so that the first page has it too.
void let_finished_targets_go(WebKitWebView* web_view);
