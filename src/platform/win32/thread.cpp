#include "base/thread.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/wide_text.h"

namespace {

// Windows 10 1607 and later; looked up at run time so the program still starts
// on systems (and Wine versions) without it.
using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE thread, PCWSTR description);

}  // namespace

void set_current_thread_name(const char* name) {
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (kernel32 == nullptr) return;
    auto set_description = reinterpret_cast<SetThreadDescriptionFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel32, "SetThreadDescription")));
    if (set_description == nullptr) return;
    const std::wstring description = utf16_from_utf8_lossy(name);
    set_description(GetCurrentThread(), description.c_str());
}

std::uint64_t current_thread_id() { return GetCurrentThreadId(); }
