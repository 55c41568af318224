#include <gtest/gtest.h>

#include <algorithm>

#include "base/printable_text.h"

namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    LineBreaks line_breaks;
    std::string expected;
};

TEST(PrintableText, ControlCharactersBecomeVisible) {
    const EscapeCase cases[] = {
        {"terminal title and colour", "h:1/\x1b]0;TITLE\x07\x1b[31mX", LineBreaks::escape,
         "h:1/\\u001b]0;TITLE\\u0007\\u001b[31mX"},
        {"line feed on one line", "a\nb", LineBreaks::escape, "a\\u000ab"},
        {"tab and CR LF on one line", "a\tb\r\nc", LineBreaks::escape, "a\\u0009b\\u000d\\u000ac"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), LineBreaks::escape, "a\\u0000b\\u007f"},
        {"C1 controls (CSI, NEL) in UTF-8", "\xc2\x9b" "31m\xc2\x85", LineBreaks::escape, "\\u009b31m\\u0085"},
        {"first and last C1, next to them printable", "\xc2\x80\xc2\x9f\xc2\xa0\xc2\x7f", LineBreaks::escape,
         "\\u0080\\u009f\xc2\xa0\xc2\\u007f"},
        {"line breaks kept where asked", "[\n\t{}\r\n]", LineBreaks::keep, "[\n\t{}\r\n]"},
        {"a lone CR is not a line break", "a\rb\r", LineBreaks::keep, "a\\u000db\\u000d"},
        {"escape in a multi-line text", "x\n\x1b[2J", LineBreaks::keep, "x\n\\u001b[2J"},
        {"non-ASCII and backslashes unchanged", "\xc3\xbc\\u001b\xe2\x80\x94", LineBreaks::escape,
         "\xc3\xbc\\u001b\xe2\x80\x94"},
        {"invalid UTF-8 bytes left as they are", "a\xff\x9b", LineBreaks::escape, "a\xff\x9b"},
        // A right-to-left override would show "h:1/gpj.exe" as "h:1/exe.jpg".
        {"bidirectional embeddings and overrides", "h:1/\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae",
         LineBreaks::escape, "h:1/\\u202a\\u202b\\u202c\\u202d\\u202e"},
        {"bidirectional isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9x", LineBreaks::keep,
         "\\u2066\\u2067\\u2068\\u2069x"},
        {"marks and neighbours of the bidirectional controls stay", "\xe2\x80\x8f\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         LineBreaks::escape, "\xe2\x80\x8f\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},
        {"empty", "", LineBreaks::keep, ""},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(escape_control_characters(c.text, c.line_breaks), c.expected) << c.name;
    }
}

TEST(PrintableText, PiecesMakeTheSameText) {
    // The long run of x stands between a lone CR and a BEL, which are escaped in both modes, so it
    // has clear borders.
    const std::string text = "a\nb\x1b[31m\xc3\xa9\xe2\x80\xae\r\n\r" + std::string(100000, 'x') + "\x07";
    for (LineBreaks line_breaks : {LineBreaks::escape, LineBreaks::keep}) {
        std::string joined;
        std::size_t longest = 0;
        escape_control_characters(text, line_breaks, [&](std::string_view piece) {
            joined += piece;
            longest = std::max(longest, piece.size());
            // An unchanged run is a view into the text, not a copy of it.
            if (piece.size() > 6) {
                EXPECT_TRUE(piece.data() >= text.data() && piece.data() < text.data() + text.size());
            }
        });
        EXPECT_EQ(joined, escape_control_characters(text, line_breaks));
        // The run of x has to arrive in one piece, not cut into blocks.
        EXPECT_GE(longest, 100000u);
    }
}

}  // namespace
