// Fake WebView2 objects for the tests: plain structs that begin with the
// interface, like the runtime's own objects, and record what was done to them.
// They live on the test's stack, so Release only counts.
#pragma once

#include <windows.h>

#include <vector>

#include "base/internal_failure.h"
#include "window/win32/com/webview2_abi.h"

template <class Fake, class Interface>
webview2::UnknownSlots<Interface> fake_unknown_slots() {
    return {
        [](Interface*, REFIID, void** object) -> HRESULT {
            *object = nullptr;
            return E_NOINTERFACE;
        },
        [](Interface* self) -> ULONG { return ++reinterpret_cast<Fake*>(self)->refs; },
        [](Interface* self) -> ULONG {
            auto* fake = reinterpret_cast<Fake*>(self);
            ++fake->releases;
            return --fake->refs;
        },
    };
}

// A text handed out as the runtime does: the caller frees it with CoTaskMemFree.
inline LPWSTR runtime_text(const wchar_t* text) {
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    memcpy(copy, text, bytes);
    return copy;
}

// A controller that records the calls the window's message handling makes.
struct FakeController {
    webview2::ICoreWebView2Controller com;
    ULONG refs = 1;
    int releases = 0;
    std::vector<RECT> bounds;
    int position_notices = 0;
    std::vector<int> focus_reasons;
    bool fail_on_move = false;  // raises an internal failure inside the notice
};

inline const webview2::ICoreWebView2ControllerVtbl& fake_controller_vtbl() {
    static const webview2::ICoreWebView2ControllerVtbl slots = [] {
        webview2::ICoreWebView2ControllerVtbl v{};
        v.unknown = fake_unknown_slots<FakeController, webview2::ICoreWebView2Controller>();
        v.put_Bounds = [](webview2::ICoreWebView2Controller* self, RECT bounds) -> HRESULT {
            reinterpret_cast<FakeController*>(self)->bounds.push_back(bounds);
            return S_OK;
        };
        v.NotifyParentWindowPositionChanged = [](webview2::ICoreWebView2Controller* self) -> HRESULT {
            auto* fake = reinterpret_cast<FakeController*>(self);
            ++fake->position_notices;
            if (fake->fail_on_move) internal_failure("a fake controller keeps its invariant");
            return S_OK;
        };
        v.MoveFocus = [](webview2::ICoreWebView2Controller* self, webview2::MoveFocusReason reason) -> HRESULT {
            reinterpret_cast<FakeController*>(self)->focus_reasons.push_back(reason);
            return S_OK;
        };
        return v;
    }();
    return slots;
}
