// The information lines on standard output.
#pragma once

#include <string>

// The "ws target" and "devtools" lines, each ending in "\n", with the peer's
// control characters written as visible escapes (the address handed to the
// web view stays as it is).
std::string address_lines(const std::string& ws_target, const std::string& frontend_url);

// The three lines printed at start: the two above and the note on the front-end.
std::string startup_lines(const std::string& ws_target, const std::string& frontend_url);
