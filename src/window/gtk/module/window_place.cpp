#include "window/gtk/module/window_place.h"

#include <vector>

namespace {

std::vector<ScreenArea> screen_work_areas(GdkDisplay* display) {
    std::vector<ScreenArea> areas;
    if (!display) return areas;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        if (!monitor) continue;
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        areas.push_back({area.x, area.y, area.width, area.height});
    }
    return areas;
}

// Maximised, full-screen or tiled against an edge: a size the window manager
// chose, not the one to restore.
constexpr GdkWindowState managed_states = static_cast<GdkWindowState>(
    GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED |
    GDK_WINDOW_STATE_TOP_TILED | GDK_WINDOW_STATE_RIGHT_TILED | GDK_WINDOW_STATE_BOTTOM_TILED |
    GDK_WINDOW_STATE_LEFT_TILED);

void take_place(GtkWindow* window, std::optional<WindowPlace>* place) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk_window) return;
    const GdkWindowState state = gdk_window_get_state(gdk_window);
    if (state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) return;
    WindowPlace next = place->value_or(WindowPlace{});
    next.maximised = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (!(state & managed_states)) {
        gtk_window_get_position(window, &next.x, &next.y);
        gtk_window_get_size(window, &next.width, &next.height);
    }
    // Maximised before it was ever shown at a size of its own: nothing to restore to.
    if (next.width > 0 && next.height > 0) *place = next;
}

gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer place) {
    take_place(GTK_WINDOW(widget), static_cast<std::optional<WindowPlace>*>(place));
    return FALSE;
}

gboolean on_state(GtkWidget* widget, GdkEventWindowState*, gpointer place) {
    take_place(GTK_WINDOW(widget), static_cast<std::optional<WindowPlace>*>(place));
    return FALSE;
}

}  // namespace

void restore_window_place(GtkWindow* window, const std::optional<WindowPlace>& remembered, int default_width,
                          int default_height) {
    const std::vector<ScreenArea> screens = screen_work_areas(gtk_widget_get_display(GTK_WIDGET(window)));
    if (!remembered || !place_fits_a_screen(*remembered, screens)) {
        gtk_window_set_default_size(window, default_width, default_height);
        return;
    }
    gtk_window_set_default_size(window, remembered->width, remembered->height);
    gtk_window_move(window, remembered->x, remembered->y);
    if (remembered->maximised) gtk_window_maximize(window);
}

void follow_window_place(GtkWindow* window, std::optional<WindowPlace>* place) {
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), place);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), place);
}
