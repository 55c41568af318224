/*
 * Walks the text one decoded character at a time and passes on unchanged runs and escapes in turn.
 * The overload that returns a string just joins those pieces.
 */
#include "base/printable_text.h"

#include "base/utf8.h"

namespace {

bool is_escaped(char32_t c) {
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool kept(std::string_view text, std::size_t at, char32_t c, LineBreaks line_breaks) {
    if (line_breaks != LineBreaks::keep) return false;
    if (c == '\t' || c == '\n') return true;
    // A CR counts as a line break only before LF; alone it would send the cursor back over the
    // line, so it is escaped.
    return c == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
}

}  // namespace

void escape_control_characters(std::string_view utf8, LineBreaks line_breaks,
                               const std::function<void(std::string_view)>& piece) {
    static constexpr char hex[] = "0123456789abcdef";
    std::size_t run_start = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        char32_t c = 0;
        std::size_t length = decode_utf8(utf8, at, c);
        if (length == 0) {
            // An undecodable byte stays in the current run: run_start does not move.
            ++at;
            continue;
        }
        if (is_escaped(c) && !kept(utf8, at, c, line_breaks)) {
            if (at > run_start) piece(utf8.substr(run_start, at - run_start));
            const char escape[] = {'\\', 'u', hex[(c >> 12) & 0xf], hex[(c >> 8) & 0xf], hex[(c >> 4) & 0xf],
                                   hex[c & 0xf]};
            // The view points into a local array, so `piece` must use it before returning. Four
            // digits suffice, as the highest escaped character is U+2069.
            piece(std::string_view(escape, sizeof escape));
            run_start = at + length;
        }
        at += length;
    }
    if (at > run_start) piece(utf8.substr(run_start, at - run_start));
}

std::string escape_control_characters(std::string_view utf8, LineBreaks line_breaks) {
    std::string out;
    out.reserve(utf8.size());
    escape_control_characters(utf8, line_breaks, [&out](std::string_view text) { out += text; });
    return out;
}
