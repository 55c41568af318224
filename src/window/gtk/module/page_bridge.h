// The GTK carrier of the host bridge (window/host_bridge/): puts the bridge
// script into the front-end's page at document start, takes its messages
// from WebKitGTK's script message handler "tarnix_host", has the shared code
// check them, and does what they ask (save, copy, open a link, load a
// resource); answers go back into the page as script. Downloads WebKit
// would start by itself are refused: saving goes through the bridge.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

struct ModuleState;

// Before the first load: the script, the message handler, the download refusal.
void connect_page_bridge(ModuleState& state, WebKitWebView* web_view);

// Runs `script` in the page's main world, without waiting for its result.
void run_in_page(WebKitWebView* web_view, const std::string& script);
