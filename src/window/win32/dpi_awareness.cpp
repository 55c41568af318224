/*
 * Declares the process DPI aware by trying the newest system function first and falling back to
 * older ones until one succeeds. It has to run before the process creates windows, since Windows
 * fixes the awareness by then.
 */
#include "window/win32/dpi_awareness.h"

#include <windows.h>

namespace {

using SetContext = BOOL(WINAPI*)(HANDLE context);
using SetAwareness = HRESULT(WINAPI*)(int awareness);
using SetAware = BOOL(WINAPI*)();

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _PER_MONITOR_AWARE.
const HANDLE per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE per_monitor_v1 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
constexpr int process_per_monitor_dpi_aware = 2;

template <class Function>
Function look_up(const wchar_t* module_name, const char* name) {
    HMODULE module = GetModuleHandleW(module_name);
    // A module that is already loaded is reused; one loaded here is never freed, so the returned
    // pointer stays valid.
    if (module == nullptr) module = LoadLibraryW(module_name);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

void declare_dpi_awareness() {
    static bool declared = false;
    if (declared) return;
    // Set before the attempts, so that a failed declaration is not tried again.
    declared = true;

    if (auto set_context = look_up<SetContext>(L"user32.dll", "SetProcessDpiAwarenessContext")) {
        // Systems that know the function but not v2 reject that value, and v1 is tried next.
        if (set_context(per_monitor_v2) || set_context(per_monitor_v1)) return;
    }
    if (auto set_awareness = look_up<SetAwareness>(L"shcore.dll", "SetProcessDpiAwareness")) {
        if (SUCCEEDED(set_awareness(process_per_monitor_dpi_aware))) return;
    }
    if (auto set_aware = look_up<SetAware>(L"user32.dll", "SetProcessDPIAware")) set_aware();
}
