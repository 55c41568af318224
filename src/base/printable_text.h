// Text that came from a peer, made safe to write to a terminal: a control
// character there could retitle the terminal, recolour it, move the cursor or
// split a line that scripts read as one, and a bidirectional control could
// make what the terminal shows read in another order than the bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

enum class LineBreaks {
    escape,  // everything shown on one line
    keep,    // tab, LF and a CR directly before LF written as they are
};

// Every C0 control (U+0000-U+001F), DEL (U+007F), C1 control
// (U+0080-U+009F) and bidirectional embedding, override and isolate control
// (U+202A-U+202E, U+2066-U+2069) written as the six characters "\u" and four
// lower-case hex digits, as JSON spells them (ESC becomes "\u001b", RLO
// "\u202e"), apart from the line breaks that `line_breaks` keeps. Backslashes
// and bytes that do not begin a valid UTF-8 sequence are left as they are.
std::string escape_control_characters(std::string_view utf8, LineBreaks line_breaks);

// The same text handed to `piece` in order, the unchanged runs as views into
// `utf8`, so that a long text is never copied whole. Pieces end on character
// boundaries.
void escape_control_characters(std::string_view utf8, LineBreaks line_breaks,
                               const std::function<void(std::string_view)>& piece);
