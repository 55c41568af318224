// The page zoom of the WebView2 window: the controller's ZoomFactor, a
// browser's page zoom (layout, media queries, pointer coordinates all follow
// it). A factor the program sets becomes the web view's default, kept across
// navigations. The runtime reports every change (ZoomFactorChanged): the
// factor reported is the one the page is told, the front-end's zoomFactor()
// answers and window.conf remembers.
#pragma once

#include <windows.h>

#include "window/page_zoom.h"
#include "window/win32/com/webview2_abi.h"

struct PageBridge;

// Asks the runtime for the factor after `change` from the one shown, in
// Chromium's steps.
void zoom_page(PageBridge& bridge, ZoomChange change);

// Registers the handler of the runtime's reports on `controller` and sets
// `bridge.zoom` (the remembered factor) as the web view's default. `bridge`
// stays at its address for the web view's life.
HRESULT start_controller_zoom(webview2::ICoreWebView2Controller* controller, PageBridge& bridge);
