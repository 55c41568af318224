// UTF-16 text of the Windows API to and from the UTF-8 the program speaks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Every UTF-16 unit sequence has an answer: an unpaired surrogate becomes its
// own three-byte sequence (WTF-8), which is not valid UTF-8, so a caller that
// checks for UTF-8 refuses it.
std::string wtf8_from_utf16(std::wstring_view utf16);

// Nothing when the text holds an unpaired surrogate.
std::optional<std::string> utf8_from_utf16(std::wstring_view utf16);

// Nothing when the bytes are not valid UTF-8 (surrogates and overlong forms
// included).
std::optional<std::wstring> utf16_from_utf8(std::string_view utf8);

// The reverse of wtf8_from_utf16: an encoded surrogate becomes its unit again,
// so that a name the system gave reads back as that name; any other invalid
// byte sequence becomes U+FFFD.
std::wstring utf16_from_wtf8(std::string_view wtf8);

// For display only: each invalid byte sequence becomes U+FFFD.
std::wstring utf16_from_utf8_lossy(std::string_view utf8);
