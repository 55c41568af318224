// Text that came from a peer, made safe to write to a terminal: a control
// character there could retitle the terminal, recolour it, move the cursor or
// split a line that scripts read as one.
#pragma once

#include <string>
#include <string_view>

enum class LineBreaks {
    escape,  // everything shown on one line
    keep,    // tab, LF and a CR directly before LF written as they are
};

// Every C0 control (U+0000-U+001F), DEL (U+007F) and C1 control
// (U+0080-U+009F) written as the six characters "\u" and four lower-case hex
// digits, as JSON spells them (ESC becomes "\u001b"), apart from the line
// breaks that `line_breaks` keeps. Backslashes and bytes that do not begin a
// valid UTF-8 sequence are left as they are.
std::string escape_control_characters(std::string_view utf8, LineBreaks line_breaks);
