// The program's own icon on the GTK window, from PNGs rendered at build time
// out of packaging/tarnix_inspector.svg and compiled into the window module,
// so the window has its icon wherever the program was installed or unpacked.
#pragma once

#include <gtk/gtk.h>

// Gives `window` the icon at every rendered size (the window manager picks
// one per place: title bar, switcher, dock) and, when the program has not
// named itself, the name "tarnix_inspector", by which desktops match the
// window to tarnix_inspector.desktop. Call before the window is shown.
void set_window_icon(GtkWindow* window);
