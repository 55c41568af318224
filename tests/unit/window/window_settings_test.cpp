// What the window remembers between runs and its own keys: the settings
// file read back (and every broken form of it ignored), the decision whether
// a remembered place still fits a screen, Chromium's zoom steps and the keys
// of Chromium's DevTools window.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "window/page_zoom.h"
#include "window/window_keys.h"
#include "window/window_place.h"
#include "window/window_settings.h"

namespace {

std::string describe(const WindowSettings& settings) {
    std::string text;
    if (settings.place) {
        const WindowPlace& p = *settings.place;
        text += "place " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.width) + "x" +
                std::to_string(p.height) + (p.maximised ? " maximised" : "");
    } else {
        text += "no place";
    }
    if (settings.zoom) {
        char zoom[32];
        std::snprintf(zoom, sizeof zoom, "%.4g", *settings.zoom);
        text += std::string(", zoom ") + zoom;
    }
    return text;
}

TEST(WindowSettingsFile, ReadsWhatItSaysAndIgnoresABrokenFile) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    const std::string full = "x=120\ny=80\nwidth=1000\nheight=700\nmaximised=false\nzoom=1.25\n";
    const Case cases[] = {
        {"a full file", full, "place 120,80 1000x700, zoom 1.25"},
        {"maximised", "x=0\ny=0\nwidth=800\nheight=600\nmaximised=true\n", "place 0,0 800x600 maximised"},
        {"maximised left out", "x=-1900\ny=-20\nwidth=800\nheight=600\n", "place -1900,-20 800x600"},
        {"only a zoom", "zoom=0.9", "no place, zoom 0.9"},
        {"CR LF lines, comments, blank lines", "# mine\r\n\r\nx=1\r\ny=2\r\nwidth=300\r\nheight=400\r\n",
         "place 1,2 300x400"},
        {"a later version's names are skipped", "x=1\ny=2\nwidth=300\nheight=400\ntheme=dark\nmonitor_id=3\n",
         "place 1,2 300x400"},
        {"the limits of the coordinates", "x=-32767\ny=32767\nwidth=32767\nheight=1\n", "place -32767,32767 32767x1"},
        {"the smallest and largest zoom", "zoom=0.25\n", "no place, zoom 0.25"},
        {"the largest zoom", "zoom=5\n", "no place, zoom 5"},
        {"an empty file", "", "no place"},
        // Broken files: nothing of them is used, not even the part that reads.
        {"the place without its height", "x=1\ny=2\nwidth=300\nzoom=1.1\n", "no place"},
        {"maximised over no rectangle", "maximised=true\nzoom=1.1\n", "no place"},
        {"a name given twice", "x=1\nx=2\ny=2\nwidth=300\nheight=400\n", "no place"},
        {"a line without '='", "x=1\ny=2\nwidth=300\nheight=400\nzoom 1.1\n", "no place"},
        {"a name that is not one", "x=1\ny=2\nwidth=300\nheight=400\nX=5\n", "no place"},
        {"a value with a space", "x= 1\ny=2\nwidth=300\nheight=400\n", "no place"},
        {"a value with a unit", "x=1px\ny=2\nwidth=300\nheight=400\n", "no place"},
        {"a number past int", "x=99999999999999999999\ny=2\nwidth=300\nheight=400\n", "no place"},
        {"a coordinate past the limit", "x=32768\ny=2\nwidth=300\nheight=400\n", "no place"},
        {"a zero width", "x=1\ny=2\nwidth=0\nheight=400\n", "no place"},
        {"a negative height", "x=1\ny=2\nwidth=300\nheight=-400\n", "no place"},
        {"maximised as a number", "x=1\ny=2\nwidth=300\nheight=400\nmaximised=1\n", "no place"},
        {"a zoom below Chromium's smallest", "x=1\ny=2\nwidth=300\nheight=400\nzoom=0.1\n", "no place"},
        {"a zoom past Chromium's largest", "zoom=5.5\n", "no place"},
        {"a zoom that is no number", "zoom=nan\n", "no place"},
        {"an infinite zoom", "zoom=inf\n", "no place"},
        {"a zoom with an exponent", "zoom=1e0\n", "no place"},
        {"a negative zoom", "zoom=-1\n", "no place"},
        {"an empty zoom", "zoom=\n", "no place"},
        {"a NUL inside", std::string("x=1\0\ny=2\nwidth=300\nheight=400\n", 30), "no place"},
        {"binary", "\x89PNG\r\n\x1a\n", "no place"},
        {"a file larger than 4 KiB", full + std::string(4096, '#'), "no place"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(parse_window_settings(c.text)), c.expected) << c.what;
}

TEST(WindowSettingsFile, WhatIsWrittenReadsBack) {
    const WindowSettings cases[] = {
        {WindowPlace{120, 80, 1000, 700, false}, 1.25},
        {WindowPlace{-1920, -8, 1936, 1056, true}, std::nullopt},
        {std::nullopt, 1 / 3.0},
        {std::nullopt, std::nullopt},
    };
    for (const WindowSettings& settings : cases) {
        const std::string text = window_settings_text(settings);
        const WindowSettings back = parse_window_settings(text);
        EXPECT_EQ(describe(back), describe(settings)) << text;
        if (settings.zoom) {
            EXPECT_EQ(back.zoom, settings.zoom) << "the zoom comes back to the last bit";
        }
    }
    // A place the file cannot hold (a window minimised to nothing) is left out,
    // so that the zoom beside it still reads.
    const WindowSettings unreadable{WindowPlace{0, 0, 0, 0, false}, 1.5};
    EXPECT_EQ(describe(parse_window_settings(window_settings_text(unreadable))), "no place, zoom 1.5");
}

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

TEST(WindowKeys, ChromiumsDevToolsWindowKeys) {
    using A = WindowKeyAction;
    struct Case {
        const char* what;
        KeyPress press;
        A on_linux;
        A on_windows;
    };
    const Case cases[] = {
        {"Ctrl+plus (Shift+=)", {"+", "Equal", true, true}, A::zoom_in, A::zoom_in},
        {"Ctrl+=", {"=", "Equal", true}, A::zoom_in, A::zoom_in},
        {"Ctrl+keypad +", {"+", "NumpadAdd", true}, A::zoom_in, A::zoom_in},
        {"Ctrl+plus on a German layout", {"+", "BracketRight", true}, A::zoom_in, A::zoom_in},
        {"Ctrl+minus", {"-", "Minus", true}, A::zoom_out, A::zoom_out},
        {"Ctrl+Shift+minus", {"_", "Minus", true, true}, A::zoom_out, A::zoom_out},
        {"Ctrl+keypad -", {"-", "NumpadSubtract", true}, A::zoom_out, A::zoom_out},
        {"Ctrl+0", {"0", "Digit0", true}, A::reset_zoom, A::reset_zoom},
        {"Ctrl+keypad 0", {"0", "Numpad0", true}, A::reset_zoom, A::reset_zoom},
        {"Ctrl+Insert on keypad 0 without Num Lock (copy)", {"Insert", "Numpad0", true}, A::none, A::none},
        {"F5", {"F5", "F5"}, A::reload, A::reload},
        {"Shift+F5", {"F5", "F5", false, true}, A::reload, A::reload},
        {"Ctrl+F5", {"F5", "F5", true}, A::reload, A::reload},
        {"Ctrl+R", {"r", "KeyR", true}, A::reload, A::reload},
        {"Ctrl+Shift+R", {"R", "KeyR", true, true}, A::reload, A::reload},
        {"Ctrl+R with Caps Lock", {"R", "KeyR", true}, A::reload, A::reload},
        {"Ctrl+R on a Cyrillic layout", {"\xD0\xBA", "KeyR", true}, A::reload, A::reload},
        {"Ctrl+W", {"w", "KeyW", true}, A::close, A::close},
        {"Ctrl+Shift+W", {"W", "KeyW", true, true}, A::close, A::close},
        {"Ctrl+Q", {"q", "KeyQ", true}, A::close, A::none},
        {"Ctrl+Shift+Q", {"Q", "KeyQ", true, true}, A::close, A::none},
        // What a user types or the front-end binds stays theirs.
        {"r", {"r", "KeyR"}, A::none, A::none},
        {"+", {"+", "Equal", false, true}, A::none, A::none},
        {"0", {"0", "Digit0"}, A::none, A::none},
        {"Alt+R (the front-end's reload of itself)", {"r", "KeyR", false, false, true}, A::none, A::none},
        {"AltGr+0 on a German layout is Ctrl+Alt: }", {"}", "Digit0", true, false, true}, A::none, A::none},
        {"Ctrl+Alt+R", {"r", "KeyR", true, false, true}, A::none, A::none},
        {"Meta+R", {"r", "KeyR", false, false, false, true}, A::none, A::none},
        {"Ctrl+Meta+W", {"w", "KeyW", true, false, false, true}, A::none, A::none},
        {"Ctrl+Shift+0 (a ')')", {")", "Digit0", true, true}, A::none, A::none},
        {"Ctrl+E (the profiler's record)", {"e", "KeyE", true}, A::none, A::none},
        {"Ctrl alone", {"Control", "ControlLeft", true}, A::none, A::none},
        {"F4", {"F4", "F4"}, A::none, A::none},
        {"nothing said", {"", "", true}, A::none, A::none},
        {"an unknown physical key under a non-Latin character", {"\xD0\xBA", "IntlRo", true}, A::none, A::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window_key_action(c.press, QuitKey::ctrl_q), c.on_linux) << c.what << " (Linux)";
        EXPECT_EQ(window_key_action(c.press, QuitKey::absent), c.on_windows) << c.what << " (Windows)";
    }
}

// The front-end swallows Ctrl+= (its zoom binding, which does nothing without
// an embedder's zoom): the zoom keys are the window's first. Reload and close
// are the window's only when the page leaves them, as the VS Code key set
// binds F5 and Ctrl+W.
TEST(WindowKeys, OnlyZoomIsTakenBeforeThePage) {
    using A = WindowKeyAction;
    for (A action : {A::zoom_in, A::zoom_out, A::reset_zoom}) EXPECT_TRUE(taken_before_the_page(action));
    for (A action : {A::reload, A::close, A::none}) EXPECT_FALSE(taken_before_the_page(action));
}

}  // namespace
