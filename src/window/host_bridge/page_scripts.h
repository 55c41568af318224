// The scripts both hosts put into the front-end's page, embedded at build time
// from the .js files of this folder (embed.cmake).
#pragma once

#include <string>
#include <string_view>

// The host bridge (host_bridge.js): injected into the top frame at document
// start, before the front-end's own scripts.
extern const char host_bridge_js[];

// The inspector's messages handed to the front-end in batches under a flood,
// with shared console stacks (flood_batching.js): both windows, after the bridge.
extern const char flood_batching_js[];

// Under --follow, the inspector's connection closed once the target's main
// context is gone, so that a finished debuggee can end (follow_finished.js).
extern const char follow_finished_js[];

// The page's key presses reported to a window that sees its keys only
// through the page, the WebView2 window (key_reports.js): after the bridge.
extern const char key_reports_js[];

// Worker threads as targets of their own (worker_threads.js): injected into
// the top frame at document start; it waits for the front-end's scripts.
extern const char worker_threads_js[];

// The body of an async function of the page with one parameter, `address`
// (follow_reattach.js): true once the running front-end has re-attached to
// the target of `address` in place, false when that address must be loaded.
extern const char follow_reattach_js[];

// follow_reattach_js as one expression that runs it with `address`; its value
// is the function's promise.
std::string reattach_target_call(std::string_view address);
