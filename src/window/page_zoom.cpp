/*
 * Finds the next zoom factor by scanning the ascending step table, upwards for in and from its end
 * for out. The tolerance keeps a rounded factor from landing on its own step.
 */
#include "window/page_zoom.h"

#include <cmath>
#include <iterator>

namespace {

// Chromium's preset zoom factors.
constexpr double zoom_steps[] = {0.25, 1 / 3.0, 0.5, 2 / 3.0, 0.75, 0.8, 0.9,  1.0, 1.1,
                                 1.25, 1.5,     1.75, 2.0,     2.5,  3.0, 4.0, 5.0};

// Factors closer than this are the same step (a remembered 0.3333 is 1/3).
constexpr double same_step = 0.001;

}  // namespace

double changed_zoom(double current, ZoomChange change) {
    // An unusable current factor gives 1 for in and out too.
    if (change == ZoomChange::reset || !zoom_is_usable(current)) return 1.0;
    if (change == ZoomChange::in) {
        for (double step : zoom_steps) {
            // From 0.3333, 1/3 is not above 0.3343, so the next step is 0.5.
            if (step > current + same_step) return step;
        }
        return maximum_zoom;
    }
    for (auto step = std::rbegin(zoom_steps); step != std::rend(zoom_steps); ++step) {
        if (*step < current - same_step) return *step;
    }
    return minimum_zoom;
}

bool zoom_is_usable(double factor) {
    return std::isfinite(factor) && factor >= minimum_zoom - same_step && factor <= maximum_zoom + same_step;
}
