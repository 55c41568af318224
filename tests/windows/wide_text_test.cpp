/*
 * Checks the conversions between UTF-16 and byte strings in their WTF-8, strict UTF-8 and lossy
 * forms. The first table sends UTF-16 to WTF-8 and back without loss, then tries the strict pair,
 * which must agree on well-formed text and refuse unpaired surrogates. The second starts from
 * malformed bytes, which the strict reader refuses and the lossy one marks with replacement
 * characters.
 */
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes a mismatch readable: the bytes of U+00E9 print as C3 A9. The loop variable is unsigned
// because a negative char shifted right would index outside digits.
std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char byte : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}

TEST(Win32WideText, Utf16ToWtf8AndBack) {
    struct Case {
        const char* name;
        std::wstring utf16;
        std::string wtf8;
        bool valid_utf8;  // then it must also convert back to the same UTF-16
    };
    // A pair is joined before encoding: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600,
    // hence F0 9F 98 80. An unpaired half gets three bytes of its own, so in D800 D83D DE00 the
    // first unit gives ED A0 80 and the other two join.
    const Case cases[] = {
        {"empty", L"", "", true},
        {"ascii", L"127.0.0.1:9229", "127.0.0.1:9229", true},
        {"two-byte", L"\u00e9", "\xC3\xA9", true},
        {"em dash", L"tarnix \u2014 script", "tarnix \xE2\x80\x94 script", true},
        {"last BMP before surrogates", L"\uD7FF", "\xED\x9F\xBF", true},
        {"first BMP after surrogates", L"\uE000", "\xEE\x80\x80", true},
        {"U+FFFF", std::wstring(1, wchar_t(0xFFFF)), "\xEF\xBF\xBF", true},
        {"astral via surrogate pair", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80", true},
        {"highest code point", std::wstring{wchar_t(0xDBFF), wchar_t(0xDFFF)}, "\xF4\x8F\xBF\xBF", true},
        {"NUL inside", std::wstring(L"a\0b", 3), std::string("a\0b", 3), true},
        {"lone high surrogate", std::wstring{L'a', wchar_t(0xD800), L'b'}, "a\xED\xA0\x80" "b", false},
        {"lone low surrogate", std::wstring{wchar_t(0xDC00)}, "\xED\xB0\x80", false},
        {"high surrogate at the end", std::wstring{L'x', wchar_t(0xDBFF)}, "x\xED\xAF\xBF", false},
        {"pair in reverse order", std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "\xED\xB8\x80\xED\xA0\xBD", false},
        {"two high surrogates then low", std::wstring{wchar_t(0xD800), wchar_t(0xD83D), wchar_t(0xDE00)},
         "\xED\xA0\x80\xF0\x9F\x98\x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wtf8 = wtf8_from_utf16(c.utf16);
        EXPECT_EQ(hex(wtf8), hex(c.wtf8));

        EXPECT_TRUE(utf16_from_wtf8(wtf8) == c.utf16) << "a name the system gave must read back as that name";

        const std::optional<std::string> utf8 = utf8_from_utf16(c.utf16);
        const std::optional<std::wstring> back = utf16_from_utf8(wtf8);
        if (c.valid_utf8) {
            // ASSERT, not EXPECT, because the next line dereferences the optional.
            ASSERT_TRUE(utf8.has_value());
            EXPECT_EQ(hex(*utf8), hex(c.wtf8));
            ASSERT_TRUE(back.has_value());
            EXPECT_TRUE(*back == c.utf16);
        } else {
            EXPECT_FALSE(utf8.has_value()) << "an unpaired surrogate is not UTF-8";
            EXPECT_FALSE(back.has_value()) << "WTF-8 of an unpaired surrogate must be refused as UTF-8";
        }
    }
}

TEST(Win32WideText, RefusesInvalidUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The overlong entries spell a value in more bytes than it needs, such as C0 80 for 0. F4 90
    // 80 80 would be 0x110000, one past the last code point.
    const Case cases[] = {
        {"lone continuation byte", "\x80"},
        {"overlong NUL", "\xC0\x80"},
        {"overlong slash", "\xE0\x80\xAF"},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead byte F5", "\xF5\x80\x80\x80"},
        {"byte FF", "\xFF"},
        {"truncated three-byte at end", "ok\xE2\x82"},
        {"truncated sequence before ASCII", "\xE2\x82" "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(utf16_from_utf8(c.bytes).has_value());
        // For display every bad byte becomes U+FFFD and the good text stays.
        const std::wstring lossy = utf16_from_utf8_lossy(c.bytes);
        EXPECT_NE(lossy.find(L'\uFFFD'), std::wstring::npos);
    }
    // The table asks for at least one U+FFFD; this pins the whole result. The literal is split
    // after \xFF because the escape would otherwise take the b as another hex digit.
    EXPECT_TRUE(utf16_from_utf8_lossy("a\xFF" "b\xE2\x80\x94") == L"a\uFFFDb\u2014");
}

}  // namespace
