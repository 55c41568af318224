#include "base/console.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/wide_text.h"

namespace {

void write_to(DWORD which, std::string_view utf8) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || utf8.empty()) return;

    DWORD mode;
    if (GetConsoleMode(handle, &mode)) {
        // A console shows text through its code page unless given UTF-16.
        const std::wstring text = utf16_from_utf8_lossy(utf8);
        const wchar_t* rest = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 16 * 1024));
            if (!WriteConsoleW(handle, rest, chunk, &written, nullptr) || written == 0) return;
            rest += written;
            left -= written;
        }
        return;
    }

    // A pipe or a file gets the bytes unchanged.
    const char* rest = utf8.data();
    std::size_t left = utf8.size();
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        if (!WriteFile(handle, rest, chunk, &written, nullptr) || written == 0) return;
        rest += written;
        left -= written;
    }
}

}  // namespace

void write_stdout(std::string_view utf8) { write_to(STD_OUTPUT_HANDLE, utf8); }

void write_stderr(std::string_view utf8) { write_to(STD_ERROR_HANDLE, utf8); }

// A write to a closed pipe fails with ERROR_NO_DATA here; there is no signal.
void keep_running_on_closed_pipes() {}
