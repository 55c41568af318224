// The front-end's page zoom in the web view (WebKit's zoom level is the page
// zoom factor, text and layout alike), in Chromium's steps.
#pragma once

#include <webkit2/webkit2.h>

#include "window/page_zoom.h"

// Shows the page at `factor`; kept across the page's loads and reloads.
void show_zoom(WebKitWebView* web_view, double factor);

// The factor after `change` from the web view's current one, shown at once.
// Returns the new factor.
double change_zoom(WebKitWebView* web_view, ZoomChange change);

// The factor the page is shown at now (1 without a web view).
double zoom_factor(WebKitWebView* web_view);
