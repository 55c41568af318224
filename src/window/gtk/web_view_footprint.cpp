#include "window/gtk/web_view_footprint.h"

#include <cstdlib>


void apply_context_footprint(WebKitWebContext* context) {
    // One page from memory, never navigated away from: nothing worth caching.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // On a machine with 16 GB or more, JavaScriptCore lets a heap that is
    // small against the memory grow to about four times its size between full
    // collections; a console flood then peaks hundreds of MB above what stays
    // alive. About twofold keeps that peak lower for a little more collecting.
    // The web process reads its options from its environment, inherited from
    // here when it starts; a value the user set stays.
    setenv("JSC_heapGrowthMaxIncrease", "1", 0);
}

void apply_view_footprint(WebKitSettings* settings, bool gpu) {
    if (!gpu) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
}
