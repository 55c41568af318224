/*
 * Decodes, checks, repairs and encodes UTF-8. Validation and repair both step through the bytes
 * with decode_utf8, whose result of 0 marks a malformed sequence, so they agree on what is valid.
 */
#include "base/utf8.h"

// `at` must be below bytes.size(). When the result is 0, code_point may hold a partial value and
// must not be used.
std::size_t decode_utf8(std::string_view bytes, std::size_t at, char32_t& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code_point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code_point = lead & 0x07;
    } else {
        // Continuation bytes, C0 and C1 (which could only begin overlong forms) and F5 upwards
        // (beyond U+10FFFF) cannot lead.
        return 0;
    }
    if (bytes.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code_point = (code_point << 6) | (byte(at + i) & 0x3F);
    }
    // Refuses overlong forms and values past the end: E0 80 80 gives 0, below 0x800, and F4 90 80
    // 80 gives 0x110000.
    if (code_point < minimum || code_point > 0x10FFFF) return 0;
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return 0;
    return length;
}

bool is_valid_utf8(std::string_view bytes) {
    char32_t code_point;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = decode_utf8(bytes, i, code_point);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    char32_t code_point;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = decode_utf8(bytes, i, code_point);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves on one byte only, so a truncated E2 82 becomes two replacement characters and
            // a valid character right after it survives.
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Does not check its input: the caller must keep out surrogates and values above U+10FFFF. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}
