#include "window/gtk/module/zoom.h"

#include "window/gtk/module/run_in_page.h"
#include "window/gtk/module/window_settings_file.h"
#include "window/host_bridge/page_reply.h"

void show_zoom(WebKitWebView* web_view, PageZoom& zoom, double factor) {
    if (!web_view || !zoom_is_usable(factor)) return;
    const std::string script = page_zoom_script(factor);
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view);
    if (zoom.at_load) {
        webkit_user_content_manager_remove_script(content, zoom.at_load);
        webkit_user_script_unref(zoom.at_load);
    }
    zoom.at_load = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, zoom.at_load);
    // Told before the zoom is applied: the page reads the factor on the
    // resize the new zoom brings, and both go to the web process in order.
    run_in_page(web_view, script);
    webkit_web_view_set_zoom_level(web_view, factor);
}

double change_zoom(WebKitWebView* web_view, PageZoom& zoom, ZoomChange change) {
    const double next = changed_zoom(zoom_factor(web_view), change);
    show_zoom(web_view, zoom, next);
    return next;
}

void zoom_window_page(WebKitWebView* web_view, PageZoom& zoom, WindowSettings& remembered, ZoomChange change) {
    if (!web_view) return;
    remembered.zoom = change_zoom(web_view, zoom, change);
    write_window_settings(remembered);
}

double zoom_factor(WebKitWebView* web_view) { return web_view ? webkit_web_view_get_zoom_level(web_view) : 1.0; }
