// What the window does with a key the runtime raises AcceleratorKeyPressed
// for: with the runtime's browser keys off every key is the page's; with them
// on (a runtime too old to turn them off) the browser keys of the facts sheet
// are stopped, and the window's own among them are done by the window.
#include "window/win32/browser_keys.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    UINT key;
    bool ctrl, shift, alt;
    bool handled;
    WindowKeyAction action;
};

TEST(RuntimeKeys, BrowserKeysOn) {
    using A = WindowKeyAction;
    const Row rows[] = {
        {"Ctrl+P prints", 'P', true, false, false, true, A::none},
        {"Ctrl+F finds", 'F', true, false, false, true, A::none},
        {"Ctrl+G finds the next", 'G', true, false, false, true, A::none},
        {"F3 finds the next", VK_F3, false, false, false, true, A::none},
        {"F12: the runtime's developer tools", VK_F12, false, false, false, true, A::none},
        {"Ctrl+Shift+C: the runtime's developer tools", 'C', true, true, false, true, A::none},
        {"Alt+Left goes back", VK_LEFT, false, false, true, true, A::none},
        {"Alt+Right goes forward", VK_RIGHT, false, false, true, true, A::none},
        {"the browser's back key", VK_BROWSER_BACK, false, false, false, true, A::none},
        {"F5 reloads", VK_F5, false, false, false, true, A::reload},
        {"Ctrl+R reloads", 'R', true, false, false, true, A::reload},
        {"Ctrl+Shift+R reloads", 'R', true, true, false, true, A::reload},
        {"Ctrl+plus zooms in", VK_OEM_PLUS, true, false, false, true, A::zoom_in},
        {"Ctrl+keypad plus zooms in", VK_ADD, true, false, false, true, A::zoom_in},
        {"Ctrl+minus zooms out", VK_OEM_MINUS, true, false, false, true, A::zoom_out},
        {"Ctrl+0 resets", '0', true, false, false, true, A::reset_zoom},
        {"Ctrl+W is the page's", 'W', true, false, false, false, A::none},
        {"Left alone is the page's", VK_LEFT, false, false, false, false, A::none},
        {"Ctrl+Left is the page's", VK_LEFT, true, false, false, false, A::none},
        {"AltGr+R (Ctrl+Alt) is a character", 'R', true, false, true, false, A::none},
        {"Escape is the page's", VK_ESCAPE, false, false, false, false, A::none},
        {"Ctrl+C copies in the page", 'C', true, false, false, false, A::none},
    };
    for (const Row& row : rows) {
        const RuntimeKeyDecision pressed = runtime_key_decision(row.key, true, row.ctrl, row.shift, row.alt, true);
        EXPECT_EQ(pressed.handled, row.handled) << row.name;
        EXPECT_EQ(pressed.action, row.action) << row.name;
        // Its release is stopped alike, and acts on nothing.
        const RuntimeKeyDecision released = runtime_key_decision(row.key, false, row.ctrl, row.shift, row.alt, true);
        EXPECT_EQ(released.handled, row.handled) << row.name << " released";
        EXPECT_EQ(released.action, WindowKeyAction::none) << row.name << " released";
        // Off, every key reaches the page.
        const RuntimeKeyDecision off = runtime_key_decision(row.key, true, row.ctrl, row.shift, row.alt, false);
        EXPECT_FALSE(off.handled) << row.name << " with the browser keys off";
        EXPECT_EQ(off.action, WindowKeyAction::none) << row.name << " with the browser keys off";
    }
}

}  // namespace
