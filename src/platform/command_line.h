// The process command line as a list of arguments, program name dropped.
#pragma once

#include <string>
#include <vector>

// Linux: argv as given. Windows: the process command line split by
// CommandLineToArgvW's rules, UTF-16 encoded as WTF-8 (an unpaired surrogate
// yields bytes that are not valid UTF-8, which the caller refuses).
std::vector<std::string> command_line_arguments(int argc, char** argv);
