#include "window/gtk/module/zoom.h"

void show_zoom(WebKitWebView* web_view, double factor) {
    if (web_view && zoom_is_usable(factor)) webkit_web_view_set_zoom_level(web_view, factor);
}

double change_zoom(WebKitWebView* web_view, ZoomChange change) {
    const double next = changed_zoom(zoom_factor(web_view), change);
    show_zoom(web_view, next);
    return next;
}

double zoom_factor(WebKitWebView* web_view) { return web_view ? webkit_web_view_get_zoom_level(web_view) : 1.0; }
