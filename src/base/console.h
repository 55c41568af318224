// Standard output and standard error. Failures are ignored: there is nothing
// better to do when the console itself is gone.
#pragma once

#include <string_view>

// UTF-8 bytes. On a Windows console they are written as UTF-16 so that
// non-ASCII text shows; to a pipe or file the bytes pass unchanged.
void write_stdout(std::string_view utf8);
void write_stderr(std::string_view utf8);

// Makes a write to a pipe whose reader has gone fail like any other write,
// instead of ending the process by a signal (POSIX's SIGPIPE). Called once at
// process start. So a closed standard error still ends with status 1 after a
// failure, and print mode into `head -0` ends with status 0 and says nothing:
// the three lines are information, not the outcome.
void keep_running_on_closed_pipes();
