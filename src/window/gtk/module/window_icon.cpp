#include "window/gtk/module/window_icon.h"

#include <cstdio>

namespace {

// The sizes compiled into the module (window_icon_resource.c); 256 stays out:
// the X property holds every size uncompressed, 256 KiB for that one alone.
constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128};

}  // namespace

void set_window_icon(GtkWindow* window) {
    if (!g_get_prgname()) g_set_prgname("tarnix_inspector");
    GList* icons = nullptr;
    for (int size : icon_sizes) {
        char path[64];
        std::snprintf(path, sizeof path, "/tarnix_inspector/icon/%d.png", size);
        // A size that cannot be decoded is left out; the others still serve.
        if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_resource(path, nullptr)) icons = g_list_append(icons, pixbuf);
    }
    gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
}
