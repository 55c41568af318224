#include "platform/os_error.h"

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/wide_text.h"

namespace {

// Codes with this bit are NT status values carried in a Win32 code (as
// HRESULT_FROM_NT makes them); their texts live in ntdll's message table.
constexpr DWORD nt_facility_bit = 0x10000000;

constexpr DWORD message_buffer_units = 2048;

std::string system_message(std::int64_t code) {
    DWORD message_id = static_cast<DWORD>(code);
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE source = nullptr;
    if ((message_id & nt_facility_bit) != 0) {
        source = GetModuleHandleW(L"NTDLL.DLL");
        if (source != nullptr) {
            message_id &= ~nt_facility_bit;
            flags = FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS;
        }
    }

    wchar_t buffer[message_buffer_units];
    DWORD length = FormatMessageW(flags, source, message_id, 0, buffer, message_buffer_units, nullptr);
    if (length == 0) {
        const DWORD lookup_error = GetLastError();
        return "OS Error " + std::to_string(code) + " (FormatMessageW() returned error " +
               std::to_string(lookup_error) + ")";
    }

    // System messages end in ".\r\n"; the report adds its own line breaks.
    while (length > 0 && (buffer[length - 1] == L' ' || buffer[length - 1] == L'\t' ||
                          buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n')) {
        --length;
    }
    std::optional<std::string> message = utf8_from_utf16(std::wstring_view(buffer, length));
    if (!message) return "OS Error " + std::to_string(code) + " (FormatMessageW() returned invalid UTF-16)";
    return *std::move(message);
}

}  // namespace

std::string os_error_text(std::int64_t code) {
    return system_message(code) + " (os error " + std::to_string(code) + ")";
}

std::int64_t last_socket_error() { return WSAGetLastError(); }
