#include "window/gtk/module/web_view_footprint.h"

#include <glib.h>

void apply_context_footprint(WebKitWebContext* context) {
    // One page from memory, but it must keep what it let go of for a moment:
    // the document-viewer model keeps nothing unused, so a script fetched by
    // the parser's look-ahead and icons shown again were fetched again (102
    // requests for 88 files), and under a console flood the window was
    // responsive again later and used more CPU (no effect on its peak memory
    // was measured). This model keeps up to a quarter of its memory
    // cache (96 MB with 2 GB of RAM or more) for files no longer in use; it
    // has no back-forward cache to fill, the page cache being off.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // JavaScriptCore lets the page's heap grow to up to 4 times what a full
    // collection left live before the next one on a machine with 16 GB of RAM
    // or more, at most twice below that. With a console flood's messages kept
    // (about 200 MB live after 100,000 lines) the window's processes peaked
    // at 1.1 GB that way, at 0.93 GB with at most twice and at 0.88 GB with at
    // most one and a half times (Chromium's own DevTools: 0.87 GB), still
    // answering sooner than Chromium's and using no more CPU
    // (bench/console_flood.js, medians of 6 rounds). The web process reads
    // the option from the environment it inherits; a value the user set stays.
    g_setenv("JSC_heapGrowthMaxIncrease", "0.5", FALSE);
}

void apply_drawing_footprint(bool gpu) {
    if (gpu) return;
    // Without a GPU, OpenGL is Mesa's software rasteriser, loaded for drawing
    // that runs on the CPU anyway: GTK probing its visuals and the DMA-BUF
    // renderer's context cost the window about 70 ms of its start and this
    // process 5 MB (bench/start_profile.js, bench/window.js).
    g_setenv("GDK_GL", "disable", FALSE);
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void apply_view_footprint(WebKitSettings* settings, bool gpu) {
    if (!gpu) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_media(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
}
