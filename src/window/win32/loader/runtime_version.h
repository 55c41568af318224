// WebView2 runtime versions ("major.minor.build.patch", as the runtime's
// folder is named) and their order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The runtime version we need at least, as an SDK states its own: 86.0.616.0
// is the first runtime that offers every interface we call unconditionally
// (the environment, controller, web view and settings slots we use); newer
// interfaces are asked for with QueryInterface and skipped when missing. The
// options report it, and our runtime search skips installed runtimes below it.
inline constexpr wchar_t target_compatible_browser_version[] = L"86.0.616.0";

using RuntimeVersion = std::array<std::uint32_t, 4>;

// Exactly four decimal numbers separated by "."; nothing otherwise.
std::optional<RuntimeVersion> parse_runtime_version(std::wstring_view text);

// Whether `text` names a version at or above `minimum` (a text that is no
// version never is).
bool runtime_version_at_least(std::wstring_view text, std::wstring_view minimum);
