// The Windows command line split into arguments, apart from the process's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// CommandLineToArgvW's rules (quotes, backslashes before quotes, the program
// name's own rule), the program name dropped, each argument as WTF-8.
std::vector<std::string> split_command_line(std::wstring_view command_line);
