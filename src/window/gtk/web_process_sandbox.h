// WebKit's web process confined by bubblewrap (WebKitGTK's sandbox) wherever
// bubblewrap can start. Where it cannot (unprivileged user namespaces
// restricted, bubblewrap missing), WebKitGTK 2.50 aborts the whole program
// once its first web process fails to start; so that case is found out first,
// and then the web process runs unconfined after a one-line warning.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

// Turns the sandbox on for `context` (before its first web process) when
// bubblewrap can start one. Returns an empty text then; otherwise the reason
// it cannot, in one line, and the sandbox stays off.
std::string confine_web_process(WebKitWebContext* context);

// A confined web process looks for the accessibility bus through a proxy the
// sandbox sets up only when there is a bus, and warns on standard error when
// there is none. With no session bus and no accessibility bus address at all,
// it is told there is none. Call before GTK starts any thread.
void skip_absent_accessibility_bus();
