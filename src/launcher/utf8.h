// UTF-8 validity, as RFC 3629 defines it (no surrogates, no overlongs, <= U+10FFFF).
#pragma once

#include <string>
#include <string_view>

bool is_valid_utf8(std::string_view bytes);

// Invalid sequences replaced by U+FFFD, for quoting text that was refused.
std::string utf8_lossy(std::string_view bytes);
