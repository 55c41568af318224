// What the runtime does on its own, from the facts sheet: its page zoom and
// ZoomFactorChanged, the keys it takes before the page while its browser
// keys are on (with AcceleratorKeyPressed before them), and its processes
// ending (ProcessFailed). The page's side of a key it lets through is played
// as the host bridge's script plays it: a key that may be the window's
// (with Ctrl, or F5) is reported before the page's handlers and, unless the
// page takes it, again once the page has left it.
#include <algorithm>
#include <cstdio>

#include "standin.h"

namespace standin {
namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

void raise_zoom_factor_changed() {
    void* handler = browser().control.zoom_factor_changed;
    record("raise ZoomFactorChanged " + number(browser().control.zoom));
    if (handler == nullptr) return;
    call_slot(handler, 3, static_cast<void*>(browser().controller), static_cast<void*>(nullptr));
}

// A user's zoom step, as the runtime's own keys make it: Chromium's factors.
double next_step(double current, bool in) {
    const double steps[] = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5,
                            1.75, 2.0,      2.5, 3.0,     4.0,  5.0};
    if (in) {
        for (double step : steps) {
            if (step > current + 1e-9) return step;
        }
        return 5.0;
    }
    for (auto step = std::rbegin(steps); step != std::rend(steps); ++step) {
        if (*step < current - 1e-9) return *step;
    }
    return 0.25;
}

// ---- keys

struct Key {
    std::string name;  // as the step names it: "P", "F5", "Plus", "Left", "BrowserBack"
    UINT vk = 0;
    std::string dom_key;  // what the page's KeyboardEvent says
    std::string dom_code;
    bool character = true;  // false: a key that maps to no character
};

bool parse_key(const std::string& name, bool shift, Key& key) {
    key.name = name;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        key.vk = UINT(name[0]);
        key.dom_key = shift ? name : std::string(1, char(name[0] - 'A' + 'a'));
        key.dom_code = "Key" + name;
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        key.vk = UINT(name[0]);
        key.dom_key = name;
        key.dom_code = "Digit" + name;
        return true;
    }
    if (name.size() >= 2 && name[0] == 'F' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
        key.vk = VK_F1 + UINT(std::stoi(name.substr(1)) - 1);
        key.dom_key = key.dom_code = name;
        key.character = false;
        return true;
    }
    const struct {
        const char* name;
        UINT vk;
        const char* key;
        const char* shifted;
        const char* code;
        bool character;
    } named[] = {
        {"Plus", VK_OEM_PLUS, "=", "+", "Equal", true},
        {"Minus", VK_OEM_MINUS, "-", "_", "Minus", true},
        {"Left", VK_LEFT, "ArrowLeft", "ArrowLeft", "ArrowLeft", false},
        {"Right", VK_RIGHT, "ArrowRight", "ArrowRight", "ArrowRight", false},
        {"BrowserBack", VK_BROWSER_BACK, "BrowserBack", "BrowserBack", "BrowserBack", false},
    };
    for (const auto& one : named) {
        if (name != one.name) continue;
        key.vk = one.vk;
        key.dom_key = shift ? one.shifted : one.key;
        key.dom_code = one.code;
        key.character = one.character;
        return true;
    }
    return false;
}

struct KeyArgs {
    Object base;
    int kind;
    UINT vk;
    LPARAM lparam;
    BOOL handled;
};

HRESULT STDMETHODCALLTYPE key_kind(KeyArgs* self, int* kind) {
    *kind = self->kind;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE key_virtual_key(KeyArgs* self, UINT* vk) {
    *vk = self->vk;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE key_lparam(KeyArgs* self, INT* lparam) {
    *lparam = INT(self->lparam);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE key_get_handled(KeyArgs* self, BOOL* handled) {
    *handled = self->handled;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE key_put_handled(KeyArgs* self, BOOL handled) {
    record("accelerator_key_args.put_Handled " + std::to_string(handled));
    self->handled = handled;
    return S_OK;
}

// The modifiers held, as the thread's keyboard state shows them while the
// runtime raises the event.
void hold_modifiers(bool ctrl, bool shift, bool alt) {
    BYTE state[256] = {};
    GetKeyboardState(state);
    const auto set = [&](int key, bool down) { state[key] = down ? 0x80 : 0; };
    set(VK_CONTROL, ctrl), set(VK_LCONTROL, ctrl), set(VK_SHIFT, shift), set(VK_LSHIFT, shift);
    set(VK_MENU, alt), set(VK_LMENU, alt);
    SetKeyboardState(state);
}

// AcceleratorKeyPressed for the press: true when the program handled it.
bool raise_accelerator_key(const Key& key, bool ctrl, bool shift, bool alt) {
    void* handler = browser().control.accelerator_key_pressed;
    // Raised for a key with Ctrl or Alt, or one that maps to no character.
    if (handler == nullptr || !(ctrl || alt || !key.character)) return false;
    static const Slot* slots = slot_table(9,
                                          {{3, Slot(&key_kind)},
                                           {4, Slot(&key_virtual_key)},
                                           {5, Slot(&key_lparam)},
                                           {7, Slot(&key_get_handled)},
                                           {8, Slot(&key_put_handled)}});
    auto* args = new KeyArgs{{}, alt ? 2 : 0, key.vk, 1, FALSE};
    adopt(&args->base, slots, "accelerator_key_args", {&iid_accelerator_key_pressed_event_args});
    hold_modifiers(ctrl, shift, alt);
    record("raise AcceleratorKeyPressed " + std::to_string(key.vk));
    call_slot(handler, 3, static_cast<void*>(browser().controller), static_cast<void*>(args));
    hold_modifiers(false, false, false);
    const bool handled = args->handled != FALSE;
    check(args->base.refs == args->base.own, "the program keeps no reference to the accelerator_key_args");
    drop_own(&args->base);
    return handled;
}

// The runtime's own browser key, acted on; false when the key is none of them.
bool runtime_takes(const Key& key, bool ctrl, bool shift, bool alt) {
    if (!browser().control.browser_keys) return false;
    const std::string& n = key.name;
    if (ctrl && !alt && n == "P") {
        record("runtime: print preview");
    } else if ((ctrl && !alt && (n == "F" || n == "G")) || (!ctrl && !alt && n == "F3")) {
        record("runtime: find bar");
    } else if ((ctrl && !alt && n == "R") || (!ctrl && !alt && n == "F5")) {
        record("runtime: reload");
        post_step([] {
            if (!raise_navigation_starting(false, browser().navigated)) return;
            reset_user_zoom();
            start_page();
        });
    } else if (ctrl && !alt && (n == "Plus" || n == "Minus")) {
        const double factor = next_step(browser().control.zoom, n == "Plus");
        record("runtime: zoom " + number(factor));
        apply_zoom(factor);
    } else if ((alt && !ctrl && (n == "Left" || n == "Right")) || n == "BrowserBack") {
        record(std::string("runtime: ") + (n == "Right" ? "forward" : "back"));
    } else if ((ctrl && shift && n == "C") || n == "F12") {
        record("runtime: developer tools");
    } else {
        return false;
    }
    return true;
}

std::string json_text(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The page's keydown: the bridge's reports of a key that may be the window's.
void page_keydown(const Key& key, bool ctrl, bool shift, bool alt, bool taken) {
    record("page keydown " + key.dom_key + " " + key.dom_code + (ctrl ? " ctrl" : "") + (shift ? " shift" : "") +
           (alt ? " alt" : "") + (taken ? ", taken by the page" : ""));
    if (!ctrl && key.dom_key != "F5") return;
    const auto report = [&](bool left) {
        const std::string text = "{\"id\":0,\"method\":\"windowKey\",\"args\":[" + json_text(key.dom_key) + "," +
                                 json_text(key.dom_code) + "," + (ctrl ? "true" : "false") + "," +
                                 (shift ? "true" : "false") + "," + (alt ? "true" : "false") + ",false," +
                                 (left ? "true" : "false") + "]}";
        post_web_message(browser().navigated, wide(text));
    };
    report(false);
    if (!taken) report(true);
}

}  // namespace

void apply_zoom(double factor) {
    factor = std::min(5.0, std::max(0.25, factor));
    if (factor == browser().control.zoom) return;
    browser().control.zoom = factor;
    post_step(raise_zoom_factor_changed);
}

void reset_user_zoom() {
    if (browser().control.zoom != browser().control.default_zoom) apply_zoom(browser().control.default_zoom);
}

void press_key(const std::string& spec) {
    std::string rest = spec;
    bool taken = false;
    if (const std::size_t space = rest.find(' '); space != std::string::npos) {
        taken = rest.substr(space + 1) == "taken";
        rest = rest.substr(0, space);
    }
    bool ctrl = false, shift = false, alt = false;
    for (;;) {
        if (rest.rfind("Ctrl+", 0) == 0) ctrl = true, rest = rest.substr(5);
        else if (rest.rfind("Shift+", 0) == 0) shift = true, rest = rest.substr(6);
        else if (rest.rfind("Alt+", 0) == 0) alt = true, rest = rest.substr(4);
        else break;
    }
    Key key;
    if (!parse_key(rest, shift, key)) {
        check(false, "a key of the steps reads \"" + spec + "\"");
        return;
    }
    record("user presses " + spec);
    if (raise_accelerator_key(key, ctrl, shift, alt)) return;
    if (runtime_takes(key, ctrl, shift, alt)) return;
    page_keydown(key, ctrl, shift, alt, taken);
}

namespace {

struct FailedArgs {
    Object base;
    int kind;
};

HRESULT STDMETHODCALLTYPE failed_kind(FailedArgs* self, int* kind) {
    *kind = self->kind;
    return S_OK;
}

}  // namespace

void fail_process(const std::string& which) {
    const int kind = which == "browser" ? 0 : which == "renderer" ? 1 : 2;
    record("the " + which + (kind == 2 ? " stops answering" : " process exits"));
    // The runtime's own error page is what the web view shows now.
    if (kind == 1) browser().navigated = L"about:blank#renderer-exited";
    void* handler = browser().page.process_failed;
    if (handler == nullptr) {
        record("no ProcessFailed handler");
        return;
    }
    static const Slot* slots = slot_table(4, {{3, Slot(&failed_kind)}});
    auto* args = new FailedArgs{{}, kind};
    adopt(&args->base, slots, "process_failed_args", {&iid_process_failed_event_args});
    record("raise ProcessFailed " + std::to_string(kind));
    call_slot(handler, 3, static_cast<void*>(browser().webview), static_cast<void*>(args));
    check(args->base.refs == args->base.own, "the program keeps no reference to the process_failed_args");
    drop_own(&args->base);
}

}  // namespace standin
