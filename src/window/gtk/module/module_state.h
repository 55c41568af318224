// Everything the window module keeps while the window is open, in one record:
// the module's entry points hold the one instance, and every signal handler
// and callback is given it (or its part) as its data.
#pragma once

#include <string>

#include <gtk/gtk.h>

#include "window/gtk/host_module_abi.h"
#include "window/gtk/module/caret_blink.h"
#include "window/gtk/module/file_save.h"
#include "window/gtk/module/navigation_policy.h"
#include "window/gtk/module/network_resource.h"
#include "window/gtk/module/follow_switch.h"
#include "window/gtk/module/web_process_recovery.h"
#include "window/gtk/module/zoom.h"
#include "window/host_bridge/host_actions.h"
#include "window/window_settings.h"

struct ModuleState {
    TarnixGtkCallbacks callbacks{};  // copied at open; the executable's context lives until the process ends
    GtkWidget* window = nullptr;
    GtkWidget* web_view = nullptr;   // null once the page closed itself
    NavigationPolicy policy;
    CaretBlink caret;
    TargetSwitches switches;
    WindowSettings remembered;       // the window's place and zoom, written back when they change
    PageZoom zoom;
    HostCore host;                   // the page's calls, its saved files and loads (page_bridge.h wires it)
    std::string bridge_key;          // what every message of the bridge begins with
    SaveFolder save_folder;
    ResourceLoads resource_loads;
    WebProcessRecovery recovery;
};

// The web view, or null once the page closed itself.
inline WebKitWebView* web_view_of(const ModuleState& state) {
    return state.web_view ? WEBKIT_WEB_VIEW(state.web_view) : nullptr;
}
