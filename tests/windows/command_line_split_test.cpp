/*
 * Checks that a raw UTF-16 command line is split into the program's arguments as WTF-8 strings,
 * with the program name dropped. A table covers blanks, quotes and backslashes; a separate test
 * covers text that is not valid UTF-16.
 */
#include "platform/win32/command_line_split.h"
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The brackets keep empty arguments and boundaries visible: two empty arguments give "[][]", one
// gives "[]".
std::string joined(const std::vector<std::string>& arguments) {
    std::string out;
    for (const std::string& argument : arguments) out += "[" + argument + "]";
    return out;
}

TEST(Win32CommandLine, SplitsByCommandLineToArgvWRules) {
    struct Case {
        const wchar_t* command_line;
        std::vector<std::string> arguments;  // program name dropped
    };
    // Backslashes are special only before a quote: two and a quote give one backslash and open or
    // close quoting, three and a quote give one backslash and a literal quote.
    const Case cases[] = {
        {L"tarnix_inspector.exe", {}},
        {L"tarnix_inspector.exe 127.0.0.1:9229", {"127.0.0.1:9229"}},
        {L"tarnix_inspector.exe --print-url 127.0.0.1:9229", {"--print-url", "127.0.0.1:9229"}},
        {L"tarnix_inspector.exe   a \t b  ", {"a", "b"}},
        {L"\"C:\\Program Files\\tarnix_inspector.exe\" x", {"x"}},
        // The program name keeps its backslashes: a quote after one still ends it.
        {L"\"C:\\dir\\\" x", {"x"}},
        {L"p \"a b\" c", {"a b", "c"}},
        {L"p \"\"", {""}},
        {L"p \"\" \"\"", {"", ""}},
        {L"p a\"b c\"d", {"ab cd"}},
        {L"p a\\b", {"a\\b"}},
        {L"p a\\\\b", {"a\\\\b"}},
        {L"p a\\\"b", {"a\"b"}},
        {L"p a\\\\\"b c\"", {"a\\b c"}},
        {L"p a\\\\\\\"b", {"a\\\"b"}},
        {L"p \"a\\\\\"", {"a\\"}},
        {L"p \"unterminated quote", {"unterminated quote"}},
        {L"p \u00e9t\u00e9 \u2014", {"\xC3\xA9t\xC3\xA9", "\xE2\x80\x94"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wtf8_from_utf16(c.command_line));
        EXPECT_EQ(joined(split_command_line(c.command_line)), joined(c.arguments));
    }
}

TEST(Win32CommandLine, UnpairedSurrogateStaysVisibleAsNonUtf8) {
    // 0xD800 is a high surrogate with a space after it instead of its low half; it comes out as
    // the three bytes ED A0 80.
    const std::wstring command_line{L'p', L' ', L'a', wchar_t(0xD800), L' ', L'b'};
    const std::vector<std::string> arguments = split_command_line(command_line);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "a\xED\xA0\x80");
    EXPECT_EQ(arguments[1], "b");
}

}  // namespace
