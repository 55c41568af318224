/*
 * Converts between UTF-16 and UTF-8 or WTF-8 one code point at a time. The three functions that
 * produce UTF-16 share decode_utf8 and append_utf16 and differ in what a decoded length of 0 leads
 * to: giving up, a replacement character, or a second try as an encoded surrogate. In the other
 * direction the strict form runs the WTF-8 one and then searches its output for surrogates.
 */
#include "platform/win32/wide_text.h"

#include "base/utf8.h"

#include <cstdint>

namespace {

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_utf16(std::wstring& out, char32_t code_point) {
    if (code_point < 0x10000) {
        out += static_cast<wchar_t>(code_point);
    } else {
        // U+1F600 leaves 0xF600: the top ten bits, 0x3D, give 0xD83D and the low ten, 0x200, give
        // 0xDE00.
        code_point -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (code_point >> 10));
        out += static_cast<wchar_t>(0xDC00 + (code_point & 0x3FF));
    }
}

}  // namespace

std::string wtf8_from_utf16(std::wstring_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = static_cast<char16_t>(utf16[i]);
        // A surrogate without its partner skips this branch and is encoded as it stands.
        if (is_high_surrogate(unit) && i + 1 < utf16.size() &&
            is_low_surrogate(static_cast<char16_t>(utf16[i + 1]))) {
            const char32_t low = static_cast<char16_t>(utf16[i + 1]);
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        append_utf8(out, unit);
    }
    return out;
}

std::optional<std::string> utf8_from_utf16(std::wstring_view utf16) {
    std::string text = wtf8_from_utf16(utf16);
    // WTF-8 differs from UTF-8 only by encoded surrogates, whose lead byte is
    // 0xED followed by 0xA0..0xBF.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // 0xED 0x9F still starts ordinary characters up to U+D7FF, so the second byte decides.
        if (static_cast<std::uint8_t>(text[i]) == 0xED && static_cast<std::uint8_t>(text[i + 1]) >= 0xA0) {
            return std::nullopt;
        }
    }
    return text;
}

std::optional<std::wstring> utf16_from_utf8(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t code_point;
        const std::size_t length = decode_utf8(utf8, at, code_point);
        // One bad sequence discards the whole result; empty input gives an empty string, not
        // nullopt.
        if (length == 0) return std::nullopt;
        append_utf16(out, code_point);
        at += length;
    }
    return out;
}

std::wstring utf16_from_utf8_lossy(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t code_point;
        const std::size_t length = decode_utf8(utf8, at, code_point);
        if (length == 0) {
            out += L'\uFFFD';
            // Stepping a single byte keeps the loop moving and retries at the next byte, so an
            // encoded surrogate yields three U+FFFD here.
            ++at;
        } else {
            append_utf16(out, code_point);
            at += length;
        }
    }
    return out;
}

std::wstring utf16_from_wtf8(std::string_view wtf8) {
    std::wstring out;
    out.reserve(wtf8.size());
    for (std::size_t at = 0; at < wtf8.size();) {
        char32_t code_point;
        const std::size_t length = decode_utf8(wtf8, at, code_point);
        if (length != 0) {
            append_utf16(out, code_point);
            at += length;
            continue;
        }
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(wtf8[at + i]); };
        // The length test comes first because byte() does not check its index.
        if (at + 2 < wtf8.size() && byte(0) == 0xED && byte(1) >= 0xA0 && byte(1) <= 0xBF && byte(2) >= 0x80 &&
            byte(2) <= 0xBF) {
            // 0xED 0xA0 0xBD gives 0xD000 | 0x800 | 0x3D, which is 0xD83D.
            out += static_cast<wchar_t>(0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
            at += 3;
            continue;
        }
        out += L'\uFFFD';
        ++at;
    }
    return out;
}
