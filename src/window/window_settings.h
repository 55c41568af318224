// What the window remembers between runs, per user: its place and its page
// zoom, in one small text file of "name=value" lines that each host reads
// when the window opens and writes when they change:
//
//   x=120
//   y=80
//   width=1000
//   height=700
//   maximised=false
//   zoom=1.25
//
// The file is the program's own, so one it cannot read in full (cut short,
// edited into nonsense, not text at all) counts as none: the window opens as
// for a new user.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "window/window_place.h"

struct WindowSettings {
    std::optional<WindowPlace> place;
    std::optional<double> zoom;  // a factor within the page zoom's range
};

// Where the file lives, below the user's configuration folder (Linux: the XDG
// one; Windows: the local application data).
inline constexpr std::string_view window_settings_folder = "tarnix_inspector";
inline constexpr std::string_view window_settings_file = "window.conf";

// A larger file is not ours: it is not read at all.
inline constexpr std::size_t window_settings_size_limit = 4096;

// The settings in `text`. Lines end with LF (a CR before it is allowed);
// empty lines and lines starting with '#' say nothing, and names the program
// does not know are skipped, so that a later version's file still reads. Any
// other line that is not name=value, a known name given twice, or a value out
// of its range makes the whole text count as none. The place needs all of x,
// y, width and height (maximised defaults to false); zoom stands alone.
WindowSettings parse_window_settings(std::string_view text);

// The file's text for `settings`; parse_window_settings gives them back.
std::string window_settings_text(const WindowSettings& settings);
