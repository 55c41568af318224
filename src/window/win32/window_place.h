// The window's place on the desktop in Win32's terms: the outer rectangle in
// screen coordinates (what CreateWindowExW takes) of the window as it is
// when neither maximised nor minimised, and whether it is maximised.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "window/window_place.h"

// Each monitor's work area (without the task bar), in screen coordinates.
std::vector<ScreenArea> screen_work_areas();

// The window's place now: its restored rectangle (also while it is maximised
// or minimised) and whether it is, or restores to, maximised. Nothing when
// the window is gone.
std::optional<WindowPlace> window_place_of(HWND window);
