// The window frame follows the user's app mode (light or dark). The dark-mode
// functions are undocumented exports of uxtheme.dll (by ordinal) and differ by
// Windows build, so everything is looked up at run time and skipped when absent.
#pragma once

#include <windows.h>

#include <optional>

// Once per process, where the system supports dark frames: opt the process in
// and refresh the colour policy.
void allow_dark_frames_for_process();

// Right after the window is created: allow it to use a dark frame, then apply
// the user's current mode to it.
void apply_frame_colour_mode(HWND window);

// Dark when the user's "AppsUseLightTheme" value is 0 (or, when it cannot be
// read, the system says apps use dark mode) and high contrast is off.
bool frame_should_be_dark(std::optional<DWORD> apps_use_light_theme, bool system_prefers_dark, bool high_contrast);

enum class FrameModeCarrier {
    window_property,        // builds before 17763: "UseImmersiveDarkModeColors"
    dwm_attribute_19,       // builds 17763 to 18985
    dwm_attribute_20,       // DWMWA_USE_IMMERSIVE_DARK_MODE from build 18986
};

FrameModeCarrier frame_mode_carrier_for_build(DWORD build);
