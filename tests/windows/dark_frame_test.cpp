// The frame colour follows the user's app mode, except under high contrast;
// the carrier of the choice depends on the Windows build.
#include "window/win32/dark_frame.h"

#include <gtest/gtest.h>

namespace {

// A light_theme of 0 asks for dark and 1 for light, and either outranks system_dark, which counts
// only when the setting is missing. High contrast overrides both, so a setting of 0 with a dark
// system still gives a frame that is not dark.
TEST(DarkFrame, ModeFromSettingSystemAndHighContrast) {
    struct Case {
        const char* name;
        std::optional<DWORD> light_theme;
        bool system_dark;
        bool high_contrast;
        bool dark;
    };
    const Case cases[] = {
        {"app mode dark", 0u, false, false, true},
        {"app mode light", 1u, true, false, false},
        {"setting unreadable, system dark", std::nullopt, true, false, true},
        {"setting unreadable, system light", std::nullopt, false, false, false},
        {"dark but high contrast", 0u, true, true, false},
        {"unreadable, system dark, high contrast", std::nullopt, true, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame_should_be_dark(c.light_theme, c.system_dark, c.high_contrast), c.dark) << c.name;
    }
}

TEST(DarkFrame, CarrierByBuild) {
    struct Case {
        DWORD build;
        FrameModeCarrier carrier;
    };
    // The builds sit on both sides of each switch: 17762 is the last to use the window property,
    // 17763 the first with attribute 19, 18985 the last with it and 18986 the first with attribute
    // 20.
    const Case cases[] = {
        {17134, FrameModeCarrier::window_property},   {17762, FrameModeCarrier::window_property},
        {17763, FrameModeCarrier::dwm_attribute_19},  {18985, FrameModeCarrier::dwm_attribute_19},
        {18986, FrameModeCarrier::dwm_attribute_20},  {22631, FrameModeCarrier::dwm_attribute_20},
    };
    for (const Case& c : cases) EXPECT_EQ(frame_mode_carrier_for_build(c.build), c.carrier) << "build " << c.build;
}

}  // namespace
