// Where the window was when the user last left it, and whether that place
// still suits the screens there are now.
#pragma once

#include <span>

// The window's restored rectangle in the desktop's coordinates (each host
// says which rectangle it keeps: GTK the frame's corner and the content's
// size, Win32 the outer rectangle), and whether it was maximised over it.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximised = false;
};

// One screen's work area (without panels and task bars), same coordinates.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// How far the rectangle may reach past a work area's edge and still count as
// inside it: window frames have invisible borders of a few pixels, and a
// window dragged against an edge often sits a little beyond it.
inline constexpr int place_edge_slack = 16;

// The smallest size worth restoring: anything smaller came from a broken file
// or a window shrunk by accident, and starts at the default size instead.
inline constexpr int place_minimum_width = 200;
inline constexpr int place_minimum_height = 150;

// Whether `place` can be restored: at least the minimum size, and wholly
// inside one screen's work area widened by the slack on every side. A place
// that fits no screen (its monitor is gone, the resolution dropped) is
// ignored, and the window opens where the system puts a new one.
bool place_fits_a_screen(const WindowPlace& place, std::span<const ScreenArea> screens);
