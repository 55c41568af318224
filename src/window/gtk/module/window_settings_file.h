// The window's settings file (see window/window_settings.h) in the user's
// XDG configuration folder: $XDG_CONFIG_HOME/tarnix_inspector/window.conf,
// ~/.config/... when the variable is unset.
#pragma once

#include "window/window_settings.h"

// What the file holds; none when it is missing, unreadable or broken.
WindowSettings read_window_settings();

// Replaces the file as a whole (a new file renamed over the old one, so that a
// reader never sees half of it), making the folder when it is missing. A
// failure to write loses only what was to be remembered: nothing is reported.
void write_window_settings(const WindowSettings& settings);
