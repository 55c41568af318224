#include "window/window_keys.h"

namespace {

// The US-layout character of a physical key, for the keys this file knows.
char character_of_code(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A' + 'a';
    if (code == "Digit0") return '0';
    if (code == "Minus") return '-';
    if (code == "Equal") return '=';
    return '\0';
}

// The character the press stands for: the key's own when it is one printable
// ASCII character (lower-cased), else the physical key's.
char character_of(const KeyPress& press) {
    if (press.key.size() == 1 && press.key[0] > ' ' && press.key[0] < 0x7f) {
        const char c = press.key[0];
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return character_of_code(press.code);
}

}  // namespace

WindowKeyAction window_key_action(const KeyPress& press, QuitKey quit) {
    if (press.alt || press.meta) return WindowKeyAction::none;
    if (press.key == "F5") return WindowKeyAction::reload;
    if (!press.ctrl) return WindowKeyAction::none;
    if (press.code == "NumpadAdd") return WindowKeyAction::zoom_in;
    if (press.code == "NumpadSubtract") return WindowKeyAction::zoom_out;
    switch (character_of(press)) {
    case '+':
    case '=': return WindowKeyAction::zoom_in;
    case '-':
    case '_': return WindowKeyAction::zoom_out;
    case '0': return WindowKeyAction::reset_zoom;
    case 'r': return WindowKeyAction::reload;
    case 'w': return WindowKeyAction::close;
    case 'q': return quit == QuitKey::ctrl_q ? WindowKeyAction::close : WindowKeyAction::none;
    default: return WindowKeyAction::none;
    }
}

bool taken_before_the_page(WindowKeyAction action) {
    return action == WindowKeyAction::zoom_in || action == WindowKeyAction::zoom_out ||
           action == WindowKeyAction::reset_zoom;
}
