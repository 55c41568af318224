// Standard output and standard error. Failures are ignored: there is nothing
// better to do when the console itself is gone.
#pragma once

#include <string_view>

// UTF-8 bytes. On a Windows console they are written as UTF-16 so that
// non-ASCII text shows; to a pipe or file the bytes pass unchanged.
void write_stdout(std::string_view utf8);
void write_stderr(std::string_view utf8);
