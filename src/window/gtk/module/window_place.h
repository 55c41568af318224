// The window's place on the desktop, remembered between runs: put back when
// the window opens (when it still fits one of the screens) and followed while
// the user moves, resizes and maximises it. GTK's terms: the position is the
// frame's corner (what gtk_window_move takes), the size the content's.
#pragma once

#include <optional>

#include <gtk/gtk.h>

#include "window/window_place.h"

// Before the window is shown: the size and position of `remembered`, and its
// maximised state, when it fits a screen's work area now; otherwise the
// default size, at the place the window manager chooses.
void restore_window_place(GtkWindow* window, const std::optional<WindowPlace>& remembered, int default_width,
                          int default_height);

// Keeps `*place` at the window's latest restored rectangle and maximised
// state. `place` must outlive the window.
void follow_window_place(GtkWindow* window, std::optional<WindowPlace>* place);
