/*
 * Checks that environment variables are read from the wide Windows environment as WTF-8, and that
 * a missing one is told from an empty one. The tests set variables through the Win32 call and read
 * them back by their UTF-8 names.
 */
#include "base/environment.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

TEST(Win32Environment, ValuesAsWtf8) {
    struct Case {
        const char* name;
        std::wstring value;
        std::string expected;
    };
    const Case cases[] = {
        {"empty value is present", L"", ""},
        {"ascii", L"http://localhost:8080/?ws={ws}", "http://localhost:8080/?ws={ws}"},
        {"non-ASCII", L"\u00e9\u2014", "\xC3\xA9\xE2\x80\x94"},
        {"astral", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},
        {"longer than the first buffer", std::wstring(5000, L'v'), std::string(5000, 'v')},
        {"unpaired surrogate stays visible", std::wstring{L'a', wchar_t(0xDC00)}, "a\xED\xB0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetEnvironmentVariableW(L"TARNIX_TEST_VALUE", c.value.c_str()));
        const std::optional<std::string> value = environment_variable("TARNIX_TEST_VALUE");
        // A variable set to "" must still have a value; only an absent one gives nothing.
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected);
    }
    // A null value deletes the variable. The environment belongs to the whole process, so later
    // tests would otherwise see it.
    SetEnvironmentVariableW(L"TARNIX_TEST_VALUE", nullptr);
}

TEST(Win32Environment, AbsentIsNothing) {
    SetEnvironmentVariableW(L"TARNIX_TEST_ABSENT", nullptr);
    EXPECT_FALSE(environment_variable("TARNIX_TEST_ABSENT").has_value());
    // Names that cannot exist.
    EXPECT_FALSE(environment_variable("").has_value());
    // The length of 8 carries the zero byte and the X into the name; a plain literal would end at
    // "TARNIX".
    EXPECT_FALSE(environment_variable(std::string_view("TARNIX\0X", 8)).has_value());
    EXPECT_FALSE(environment_variable("TARNIX_\xFF").has_value());
}

TEST(Win32Environment, NonAsciiName) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"TARNIX_\u00c9T\u00c9", L"1"));
    EXPECT_EQ(environment_variable("TARNIX_\xC3\x89T\xC3\x89"), std::optional<std::string>("1"));
    SetEnvironmentVariableW(L"TARNIX_\u00c9T\u00c9", nullptr);
}

}  // namespace
