// The scripts both hosts put into the front-end's page, embedded at build time
// from the .js files of this folder (embed.cmake).
#pragma once

#include <string>
#include <string_view>

// The host bridge (host_bridge.js): injected into the top frame at document
// start, before the front-end's own scripts.
extern const char host_bridge_js[];

// The body of an async function of the page with one parameter, `address`
// (reattach_target.js): true once the running front-end has re-attached to
// the target of `address` in place, false when that address must be loaded.
extern const char reattach_target_js[];

// reattach_target_js as one expression that runs it with `address`; its value
// is the function's promise.
std::string reattach_target_call(std::string_view address);
