// The front-end's page zoom in the web view (WebKit's zoom level is the page
// zoom factor, text and layout alike), in Chromium's steps. The host bridge
// in the page is told each factor shown, so that the front-end's
// zoomFactor() answers with it, as in Chromium's own DevTools.
#pragma once

#include <webkit2/webkit2.h>

#include "window/page_zoom.h"
#include "window/window_settings.h"

// The script that tells the bridge the factor at each load (null until a
// factor other than the web view's first was shown).
struct PageZoom {
    WebKitUserScript* at_load = nullptr;
};

// Shows the page at `factor`, told to the page now and at each of its later
// loads and reloads. Call it after the bridge's script was added to the web
// view: the telling script runs after it.
void show_zoom(WebKitWebView* web_view, PageZoom& zoom, double factor);

// The factor after `change` from the web view's current one, shown at once.
// Returns the new factor.
double change_zoom(WebKitWebView* web_view, PageZoom& zoom, ZoomChange change);

// A zoom key or the front-end's zoomIn, zoomOut or resetZoom: the window's
// page one step in or out, or back to none; remembered at once in
// `remembered` and its file. Nothing without a web view.
void zoom_window_page(WebKitWebView* web_view, PageZoom& zoom, WindowSettings& remembered, ZoomChange change);

// The factor the page is shown at now (1 without a web view).
double zoom_factor(WebKitWebView* web_view);
