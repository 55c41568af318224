// The window's own keys: zoom, reload and close, as in Chromium's DevTools
// window. Reload and close act only on presses the front-end left unhandled,
// so a key the page binds itself (Ctrl+W or F5 in the Sources panel's VS Code
// key set, anything typed into an editor) stays the page's. The zoom keys are
// the window's before the page sees them: the front-end binds them to its
// host's zoom (as Chromium's embedder zooms), but in the mode it runs in here
// it swallows Ctrl+= and does nothing with it.
#pragma once

#include <string_view>

// A key press as the page's KeyboardEvent describes it: `key` the character
// or key name it produced ("r", "R", "+", "F5"), `code` the physical key
// ("KeyR", "NumpadAdd", "Equal"), which decides when the layout's character is
// not a Latin one (Ctrl+R on a Cyrillic layout gives "к" on the R key).
struct KeyPress {
    std::string_view key;
    std::string_view code;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;   // AltGr arrives as Ctrl+Alt on Windows: never ours
    bool meta = false;
};

enum class WindowKeyAction { none, zoom_in, zoom_out, reset_zoom, reload, close };

// Where Ctrl+Q quits, as it does on the Linux desktops.
enum class QuitKey { absent, ctrl_q };

// Ctrl with +, = or keypad + zooms in; with -, _ or keypad - out; with 0
// (keypad 0 too while Num Lock is on; off, it is Insert) back to 100 %. F5
// and Ctrl+R reload (with Shift too), Ctrl+W closes (with Shift too), and
// Ctrl+Q where `quit` says so. Anything with Alt or Meta, and every other
// key, is none.
WindowKeyAction window_key_action(const KeyPress& press, QuitKey quit);

// Whether the window takes the action's key before the page (zoom), rather
// than only once the page has left it unhandled.
bool taken_before_the_page(WindowKeyAction action);
