// Whether a remembered place of the window still fits a screen.
#include <gtest/gtest.h>

#include <vector>

#include "window/window_place.h"

namespace {

TEST(WindowPlaceFit, OnlyAPlaceInsideOneScreensWorkAreaIsRestored) {
    // A 1920x1080 screen with a 40-pixel panel at the bottom, and a second
    // 1280x1024 screen to its left, a little higher.
    const std::vector<ScreenArea> two_screens = {{0, 0, 1920, 1040}, {-1280, -200, 1280, 984}};
    const std::vector<ScreenArea> one_screen = {{0, 0, 1024, 768}};
    struct Case {
        const char* what;
        WindowPlace place;
        const std::vector<ScreenArea>& screens;
        bool fits;
    };
    const Case cases[] = {
        {"in the middle of the first screen", {100, 100, 800, 600, false}, two_screens, true},
        {"filling the first work area", {0, 0, 1920, 1040, false}, two_screens, true},
        {"on the second screen", {-1200, -150, 1000, 900, false}, two_screens, true},
        {"invisible borders just past the edges", {-8, -8, 1936, 1056, true}, two_screens, true},
        {"as far past the edges as the slack allows", {-16, -16, 1952, 1072, false}, two_screens, true},
        {"one pixel further", {-17, 0, 800, 600, false}, two_screens, false},
        {"over the panel", {100, 600, 800, 600, false}, two_screens, false},
        {"across the two screens", {-400, 100, 800, 600, false}, two_screens, false},
        {"on a screen that is gone", {-1200, -150, 1000, 900, false}, one_screen, false},
        {"larger than the screen now", {0, 0, 1920, 1040, false}, one_screen, false},
        {"maximised over a place that no longer fits", {0, 0, 1920, 1040, true}, one_screen, false},
        {"far away", {30000, 30000, 800, 600, false}, two_screens, false},
        {"at the ends of int", {2147483647, 2147483647, 2147483647, 2147483647, false}, two_screens, false},
        {"narrower than the smallest restored size", {100, 100, 199, 600, false}, one_screen, false},
        {"lower than the smallest restored size", {100, 100, 800, 149, false}, one_screen, false},
        {"the smallest restored size", {100, 100, 200, 150, false}, one_screen, true},
        {"no screens at all", {100, 100, 800, 600, false}, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(place_fits_a_screen(c.place, c.screens), c.fits) << c.what;
    const std::vector<ScreenArea> empty_area = {{0, 0, 0, 0}};
    EXPECT_FALSE(place_fits_a_screen({0, 0, 200, 150, false}, empty_area)) << "a screen without a work area";
}

}  // namespace
