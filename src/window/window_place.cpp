/*
 * Tests a remembered rectangle against each work area separately, so one that straddles two
 * screens and fits neither is refused, and an empty screen list refuses everything.
 */
#include "window/window_place.h"

bool place_fits_a_screen(const WindowPlace& place, std::span<const ScreenArea> screens) {
    if (place.width < place_minimum_width || place.height < place_minimum_height) return false;
    // In 64 bits: the sums of values near the limits of int must not wrap.
    const long long left = place.x;
    const long long top = place.y;
    const long long right = left + place.width;
    const long long bottom = top + place.height;
    for (const ScreenArea& screen : screens) {
        if (screen.width <= 0 || screen.height <= 0) continue;
        // A work area 1920 wide at x=0 takes left edges from -16 and right edges up to 1936: x=-8
        // with width 1936 ends at 1928 and fits.
        const long long screen_left = static_cast<long long>(screen.x) - place_edge_slack;
        const long long screen_top = static_cast<long long>(screen.y) - place_edge_slack;
        const long long screen_right = static_cast<long long>(screen.x) + screen.width + place_edge_slack;
        const long long screen_bottom = static_cast<long long>(screen.y) + screen.height + place_edge_slack;
        if (left >= screen_left && top >= screen_top && right <= screen_right && bottom <= screen_bottom) return true;
    }
    return false;
}
