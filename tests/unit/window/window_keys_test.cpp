// The keys of Chromium's DevTools window.
#include <gtest/gtest.h>

#include "window/window_keys.h"

namespace {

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
