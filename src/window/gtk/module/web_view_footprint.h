// How light the web view runs on the machine at hand: chosen in code from what
// the machine offers, never from environment variables.
#pragma once

#include <webkit2/webkit2.h>

// The context-wide choices, made before the first web process starts: a cache
// model that keeps the page's files while it runs, and the page's JavaScript
// heap kept within one and a half times what is live (an option the web
// process inherits in its environment, unless the user set it).
void apply_context_footprint(WebKitWebContext* context);

// Before GTK starts: without a GPU, neither GTK nor the web view's drawing
// sets up OpenGL, which would be Mesa's software rasteriser (switches the
// toolkits read from the environment, unless the user set them).
void apply_drawing_footprint(bool gpu);

// The web view's own: no compositing without a GPU (the engine's default with
// one), and no features the front-end never uses.
void apply_view_footprint(WebKitSettings* settings, bool gpu);

