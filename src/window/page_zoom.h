// The page zoom of the front-end, in Chromium's steps: its DevTools window
// zooms the same way, so a user's keys do here what they do there.
#pragma once

enum class ZoomChange { in, out, reset };

// The zoom factors between Chromium's smallest and largest, 1 being none.
inline constexpr double minimum_zoom = 0.25;
inline constexpr double maximum_zoom = 5.0;

// The factor after `change` from `current`: the next of Chromium's steps above
// or below it (a factor between two steps goes to the neighbouring one), held
// at the smallest and largest; 1 for reset.
double changed_zoom(double current, ZoomChange change);

// Whether `factor` is one the page can be shown at (a remembered factor
// outside the range, or not a number, is ignored).
bool zoom_is_usable(double factor);
