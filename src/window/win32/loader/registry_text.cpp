/*
 * Asks RegGetValueW twice, first for the size and then for the text, and gives nothing when the
 * key does not open or either call fails.
 */
#include "window/win32/loader/registry_text.h"

std::optional<std::wstring> read_registry_text(HKEY root, const wchar_t* subkey, const wchar_t* name, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return std::nullopt;
    std::optional<std::wstring> text;
    DWORD bytes = 0;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) == ERROR_SUCCESS) {
        std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) == ERROR_SUCCESS) {
            // The buffer is longer than the text, so it is cut at the first null; otherwise
            // trailing nulls would stay part of the string.
            value.resize(wcsnlen(value.c_str(), value.size()));
            text = std::move(value);
        }
    }
    RegCloseKey(key);
    return text;
}
