// UTF-8 as RFC 3629 defines it (no surrogates, no overlong forms, nothing
// above U+10FFFF), shared by the JSON reader, the reply checks and the
// Windows text conversions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

bool is_valid_utf8(std::string_view bytes);

// Invalid sequences replaced by U+FFFD, for quoting text that was refused.
std::string utf8_lossy(std::string_view bytes);

// The length of the valid sequence at `at` with its code point, or 0 when the
// bytes there do not begin one.
std::size_t decode_utf8(std::string_view bytes, std::size_t at, char32_t& code_point);

// Encodes any code point up to U+10FFFF; a surrogate is encoded like any other
// value (WTF-8), which is how an unpaired UTF-16 surrogate stays visible.
void append_utf8(std::string& out, char32_t code_point);
