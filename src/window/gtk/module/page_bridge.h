// The GTK carrier of the host bridge (window/host_bridge/): puts the bridge
// script into the front-end's page at document start, takes its messages
// from WebKitGTK's script message handler "tarnix_host", has the shared code
// check them and the host core act on them, over this window's primitives
// (the Save dialog, files, the clipboard, the desktop's browser, the zoom,
// loads). Downloads WebKit would start by itself are refused: saving goes
// through the bridge.
#pragma once

#include <webkit2/webkit2.h>

struct ModuleState;

// Before the first load: the script, the message handler, the download
// refusal, and the host core's primitives.
void connect_page_bridge(ModuleState& state, WebKitWebView* web_view);
