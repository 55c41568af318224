// WebKit's web process confined by bubblewrap (WebKitGTK's sandbox) wherever
// bubblewrap can start. Where it cannot (unprivileged user namespaces
// restricted, bubblewrap missing), WebKitGTK 2.50 aborts the whole program
// once its first web process fails to start; so that case is found out first,
// and then the web process runs unconfined after a one-line warning.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

// bubblewrap started with the namespaces the web process gets, on a command
// that does nothing: whether the sandbox can start. Begun before GTK starts,
// so that it runs while GTK does.
struct SandboxProbe {
    GPid pid = 0;          // 0 once finished, or when it could not start
    int error_output = -1;  // bubblewrap's standard error, while it runs
    std::string failure;    // why the sandbox cannot start; empty when it can
};
SandboxProbe start_sandbox_probe();

// Waits for `probe`, then turns the sandbox on for `context` (before its
// first web process) when bubblewrap could start. Returns an empty text then;
// otherwise the reason it cannot, in one line, and the sandbox stays off.
std::string confine_web_process(WebKitWebContext* context, SandboxProbe& probe);

// A confined web process looks for the accessibility bus through a proxy the
// sandbox sets up only when there is a bus, and warns on standard error when
// there is none. With no session bus and no accessibility bus address at all,
// it is told there is none. Call before GTK starts any thread.
void skip_absent_accessibility_bus();
