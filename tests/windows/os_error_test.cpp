#include "platform/os_error.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include "platform/win32/wide_text.h"

#include <regex>
#include <string>

namespace {

// Texts come from the system and vary with its language (and under Wine some
// are missing): the tests hold the form and the code, not the wording.
TEST(Win32OsError, SystemMessageThenCode) {
    struct Case {
        std::int64_t code;
        const char* meaning;
    };
    const Case cases[] = {
        {2, "file not found"},
        {5, "access denied"},
        {10060, "connection timed out"},
        {10061, "connection refused"},
        {11001, "host not found"},
    };
    for (const Case& c : cases) {
        const std::string text = os_error_text(c.code);
        SCOPED_TRACE(std::string(c.meaning) + ": " + text);
        const std::string suffix = " (os error " + std::to_string(c.code) + ")";
        ASSERT_GT(text.size(), suffix.size());
        EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
        const std::string message = text.substr(0, text.size() - suffix.size());
        // The system's ".\r\n" ending and any trailing blanks are gone.
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos);
        EXPECT_NE(message.back(), ' ');
        EXPECT_NE(message.back(), '\t');
        // Either the system's message or the lookup-failure form naming the code.
        if (message.rfind("OS Error ", 0) == 0) {
            EXPECT_TRUE(std::regex_match(
                message, std::regex("OS Error " + std::to_string(c.code) +
                                    R"( \(FormatMessageW\(\) returned error [0-9]+\))")));
        }
    }
}

TEST(Win32OsError, CodeWithoutMessageNamesTheLookupError) {
    // No system message table holds this id; the lookup fails with
    // ERROR_MR_MID_NOT_FOUND on Windows and under Wine.
    const std::int64_t code = 0x0FFFFFF0;
    EXPECT_EQ(os_error_text(code),
              "OS Error 268435440 (FormatMessageW() returned error 317) (os error 268435440)");
}

// An NT status carried in a Win32 code (the 0x10000000 facility bit, as
// HRESULT_FROM_NT sets it) is looked up in NTDLL's table without the bit.
TEST(Win32OsError, NtFacilityCodesUseNtdllMessages) {
    HMODULE ntdll = GetModuleHandleW(L"NTDLL.DLL");
    ASSERT_NE(ntdll, nullptr);

    struct Case {
        DWORD nt_status;
        const char* name;
    };
    const Case cases[] = {
        {0xC0000008, "STATUS_INVALID_HANDLE"},
        {0xC0000022, "STATUS_ACCESS_DENIED"},
        {0xC0000034, "STATUS_OBJECT_NAME_NOT_FOUND"},
    };
    for (const Case& c : cases) {
        const std::int64_t code = c.nt_status | 0x10000000;
        const std::string text = os_error_text(code);
        SCOPED_TRACE(std::string(c.name) + ": " + text);

        wchar_t expected[2048];
        DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, ntdll,
                                      c.nt_status, 0, expected, 2048, nullptr);
        const std::string suffix = " (os error " + std::to_string(code) + ")";
        if (length == 0) {
            // NTDLL has no text for it here either: the fallback names the code.
            EXPECT_TRUE(std::regex_match(
                text, std::regex("OS Error " + std::to_string(code) +
                                 R"( \(FormatMessageW\(\) returned error [0-9]+\) \(os error )" +
                                 std::to_string(code) + R"(\))")));
            continue;
        }
        // NTDLL's text for the status without the bit, trimmed at the end.
        while (length > 0 && (expected[length - 1] == L'\n' || expected[length - 1] == L'\r' ||
                              expected[length - 1] == L' ' || expected[length - 1] == L'\t')) {
            --length;
        }
        const std::optional<std::string> message = utf8_from_utf16(std::wstring_view(expected, length));
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(text, *message + suffix);
    }
}

TEST(Win32OsError, NtFacilityCodeWithoutNtdllMessageFallsBack) {
    // Bit cleared: 0x0FFFFFF0, in no table. The lookup's error differs (Wine's
    // NTDLL has no message table at all), but the code shown is the one given.
    const std::int64_t code = 0x1FFFFFF0;
    EXPECT_TRUE(std::regex_match(
        os_error_text(code),
        std::regex(R"(OS Error 536870896 \(FormatMessageW\(\) returned error [0-9]+\) \(os error 536870896\))")))
        << os_error_text(code);
}

TEST(Win32OsError, LastSocketErrorIsWinsocks) {
    WSASetLastError(10061);
    EXPECT_EQ(last_socket_error(), 10061);
    WSASetLastError(0);
    EXPECT_EQ(last_socket_error(), 0);
}

}  // namespace
