#include "window/gtk/module/window_keys.h"

#include <string>

namespace {

// The physical key's name for the few keys the decision looks at, from the
// character the key gives in the keyboard's first layout (usually a Latin one).
std::string code_of(const GdkEventKey* event) {
    switch (event->keyval) {
    case GDK_KEY_KP_Add: return "NumpadAdd";
    case GDK_KEY_KP_Subtract: return "NumpadSubtract";
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert: return "Numpad0";
    default: break;
    }
    guint first_layout_keyval = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    if (!gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(0), 0,
                                             &first_layout_keyval, nullptr, nullptr, nullptr)) {
        return "";
    }
    const guint32 c = gdk_keyval_to_unicode(first_layout_keyval);
    if (c >= 'a' && c <= 'z') return std::string("Key") + static_cast<char>(c - 'a' + 'A');
    if (c == '0') return "Digit0";
    if (c == '-') return "Minus";
    if (c == '=') return "Equal";
    return "";
}

// The page's name for the key: its character, or the key's name.
std::string key_of(const GdkEventKey* event) {
    switch (event->keyval) {
    case GDK_KEY_F5: return "F5";
    case GDK_KEY_KP_Insert: return "Insert";
    default: break;
    }
    const gunichar c = gdk_keyval_to_unicode(event->keyval);
    if (c < 0x20 || c == 0x7f) return "";
    char text[8] = {};
    g_unichar_to_utf8(c, text);
    return text;
}

WindowKeyAction action_of(const GdkEventKey* event) {
    const std::string key = key_of(event);
    const std::string code = code_of(event);
    KeyPress press;
    press.key = key;
    press.code = code;
    press.ctrl = (event->state & GDK_CONTROL_MASK) != 0;
    press.shift = (event->state & GDK_SHIFT_MASK) != 0;
    press.alt = (event->state & GDK_MOD1_MASK) != 0;
    press.meta = (event->state & (GDK_SUPER_MASK | GDK_META_MASK | GDK_HYPER_MASK)) != 0;
    return window_key_action(press, QuitKey::ctrl_q);
}

gboolean on_key_first(GtkWidget*, GdkEventKey* event, gpointer data) {
    const WindowKeyAction action = action_of(event);
    if (!taken_before_the_page(action)) return FALSE;
    const auto* handler = static_cast<const WindowKeyHandler*>(data);
    handler->act(handler->context, action);
    return TRUE;
}

gboolean on_unhandled_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    const WindowKeyAction action = action_of(event);
    if (action == WindowKeyAction::none || taken_before_the_page(action)) return FALSE;
    const auto* handler = static_cast<const WindowKeyHandler*>(data);
    handler->act(handler->context, action);
    return TRUE;
}

}  // namespace

void handle_window_keys(GtkWindow* window, WindowKeyHandler handler) {
    auto* copy = g_new(WindowKeyHandler, 1);
    *copy = handler;
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_first), copy);
    g_signal_connect_data(window, "key-press-event", G_CALLBACK(on_unhandled_key), copy,
                          [](gpointer data, GClosure*) { g_free(data); }, G_CONNECT_AFTER);
}
