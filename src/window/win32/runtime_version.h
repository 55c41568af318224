// WebView2 runtime versions ("major.minor.build.patch", as the runtime's
// folder is named) and their order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

using RuntimeVersion = std::array<std::uint32_t, 4>;

// Exactly four decimal numbers separated by "."; nothing otherwise.
std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text);

// Whether `text` names a version at or above `minimum` (a text that is no
// version never is).
bool runtime_version_at_least(std::wstring_view text, std::wstring_view minimum);
