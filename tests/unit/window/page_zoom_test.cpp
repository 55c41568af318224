// Chromium's zoom steps.
#include <gtest/gtest.h>

#include <cmath>

#include "window/page_zoom.h"

namespace {

// What Chromium 156 showed (its page's devicePixelRatio at a device scale of
// 1) from 100 % with Ctrl+plus pressed 10 times, then Ctrl+minus 18 times.
TEST(PageZoom, ChromiumsStepsBothWaysAndItsEnds) {
    const double up[] = {1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0, 5.0};
    double zoom = 1.0;
    for (double expected : up) {
        zoom = changed_zoom(zoom, ZoomChange::in);
        EXPECT_DOUBLE_EQ(zoom, expected);
    }
    const double down[] = {4.0, 3.0, 2.5, 2.0, 1.75, 1.5, 1.25, 1.1, 1.0, 0.9, 0.8, 0.75, 2 / 3.0, 0.5, 1 / 3.0, 0.25,
                           0.25, 0.25};
    for (double expected : down) {
        zoom = changed_zoom(zoom, ZoomChange::out);
        EXPECT_DOUBLE_EQ(zoom, expected);
    }
    EXPECT_DOUBLE_EQ(changed_zoom(zoom, ZoomChange::reset), 1.0);
}

TEST(PageZoom, BetweenStepsAndOutsideTheRange) {
    struct Case {
        double from;
        ZoomChange change;
        double expected;
    };
    const Case cases[] = {
        {1.05, ZoomChange::in, 1.1},      {1.05, ZoomChange::out, 1.0},
        {0.3333, ZoomChange::in, 0.5},    {0.3333, ZoomChange::out, 0.25},  // 1/3 as a file keeps it
        {1.1004, ZoomChange::in, 1.25},   {1.0996, ZoomChange::out, 1.0},
        {7.0, ZoomChange::in, 1.0},       {0.1, ZoomChange::out, 1.0},      // unusable: back to none
        {NAN, ZoomChange::in, 1.0},       {2.5, ZoomChange::reset, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(changed_zoom(c.from, c.change), c.expected) << c.from << " " << static_cast<int>(c.change);
    }
    EXPECT_TRUE(zoom_is_usable(0.25));
    EXPECT_TRUE(zoom_is_usable(5.0));
    EXPECT_FALSE(zoom_is_usable(0.2));
    EXPECT_FALSE(zoom_is_usable(5.1));
    EXPECT_FALSE(zoom_is_usable(INFINITY));
}

}  // namespace
