// What the window remembers between runs: the settings file read back, and
// every broken form of it ignored.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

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

}  // namespace
