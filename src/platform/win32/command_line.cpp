#include "platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/command_line_split.h"
#include "platform/win32/wide_text.h"

std::vector<std::string> split_command_line(std::wstring_view command_line) {
    // CommandLineToArgvW answers an empty text with the executable's path, and
    // that path is dropped below like any program name.
    const std::wstring text(command_line);
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(text.c_str(), &count);
    if (arguments == nullptr) return {};

    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) result.push_back(wtf8_from_utf16(arguments[i]));
    LocalFree(arguments);
    return result;
}

std::vector<std::string> command_line_arguments(int, char**) {
    // argv from the C runtime went through the ANSI code page; the UTF-16
    // command line is the original.
    return split_command_line(GetCommandLineW());
}
