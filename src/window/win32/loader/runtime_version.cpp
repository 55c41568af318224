#include "window/win32/loader/runtime_version.h"

std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text) {
    RuntimeVersion version{};
    std::size_t part = 0;
    bool has_digit = false;
    std::uint64_t number = 0;
    for (const wchar_t unit : text) {
        if (unit >= L'0' && unit <= L'9') {
            number = number * 10 + static_cast<std::uint64_t>(unit - L'0');
            // Checked after each digit, so the 64-bit sum cannot overflow and the part fits its 32
            // bits: 4294967295 passes, 4294967296 does not.
            if (number > 0xFFFFFFFFu) return std::nullopt;
            has_digit = true;
        } else if (unit == L'.' && has_digit && part < 3) {
            version[part++] = static_cast<std::uint32_t>(number);
            number = 0;
            has_digit = false;
        } else {
            return std::nullopt;
        }
    }
    if (!has_digit || part != 3) return std::nullopt;
    version[3] = static_cast<std::uint32_t>(number);
    return version;
}

bool runtime_version_at_least(std::wstring_view text, std::wstring_view minimum) {
    const std::optional<RuntimeVersion> version = parse_runtime_version(text);
    const std::optional<RuntimeVersion> least = parse_runtime_version(minimum);
    return version && least && *version >= *least;
}
