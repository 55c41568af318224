#include "window/gtk/module/caret_blink.h"

#include <cstdio>

namespace {

// A blink period of G_MAXINT ms (about 12 days) rather than gtk-cursor-blink
// off: with blinking off, WebKitGTK 2.50 went on redrawing some pages at the
// display's rate, which costs more than the blinking did.
gboolean stop_blinking(gpointer data) {
    CaretBlink& caret = *static_cast<CaretBlink*>(data);
    caret.timer = 0;
    g_object_set(caret.settings, "gtk-cursor-blink-time", G_MAXINT, nullptr);
    return G_SOURCE_REMOVE;
}

gboolean on_input(GtkWidget*, GdkEvent*, gpointer data) {
    CaretBlink& caret = *static_cast<CaretBlink*>(data);
    if (caret.timer == 0) g_object_set(caret.settings, "gtk-cursor-blink-time", caret.blink_time_ms, nullptr);
    else g_source_remove(caret.timer);
    caret.timer = g_timeout_add_seconds(caret.timeout_seconds, stop_blinking, &caret);
    return FALSE;  // the key or click still goes where it was going
}

// CodeMirror restarts its blink animation on every cursor move; capping its
// count makes it end after the same timeout. The period is the one the
// front-end configures.
void cap_editor_blinks(WebKitWebView* web_view, guint timeout_seconds) {
    constexpr guint blink_period_ms = 1200;
    const guint blinks = (timeout_seconds * 1000 + blink_period_ms - 1) / blink_period_ms;
    char css[128];
    std::snprintf(css, sizeof css, ".cm-cursorLayer { animation-iteration-count: %u !important; }", blinks);
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(web_view), sheet);
    webkit_user_style_sheet_unref(sheet);
}

}  // namespace

void stop_caret_blinking_when_idle(GtkWidget* window, WebKitWebView* web_view, CaretBlink& caret) {
    caret.settings = gtk_settings_get_default();
    if (!caret.settings) return;
    gboolean blink = TRUE;
    gint timeout_seconds = 10;
    g_object_get(caret.settings, "gtk-cursor-blink", &blink, "gtk-cursor-blink-timeout", &timeout_seconds,
                 "gtk-cursor-blink-time", &caret.blink_time_ms, nullptr);
    if (!blink || timeout_seconds <= 0) return;
    caret.timeout_seconds = static_cast<guint>(timeout_seconds);
    cap_editor_blinks(web_view, caret.timeout_seconds);
    // Key presses reach the window before the web view; button presses reach
    // the web view, which handles them, so they are watched there.
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_input), &caret);
    g_signal_connect(GTK_WIDGET(web_view), "button-press-event", G_CALLBACK(on_input), &caret);
    caret.timer = g_timeout_add_seconds(caret.timeout_seconds, stop_blinking, &caret);
}
