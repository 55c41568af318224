#include "base/printable_text.h"

#include "base/utf8.h"

namespace {

bool is_control(char32_t c) { return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f); }

bool kept(std::string_view text, std::size_t at, char32_t c, LineBreaks line_breaks) {
    if (line_breaks != LineBreaks::keep) return false;
    if (c == '\t' || c == '\n') return true;
    return c == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
}

}  // namespace

std::string escape_control_characters(std::string_view utf8, LineBreaks line_breaks) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        char32_t c = 0;
        std::size_t length = decode_utf8(utf8, at, c);
        if (length == 0) {
            out += utf8[at++];
            continue;
        }
        if (is_control(c) && !kept(utf8, at, c, line_breaks)) {
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out.append(utf8, at, length);
        }
        at += length;
    }
    return out;
}
