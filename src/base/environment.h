// The process environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The raw value of a variable, or nothing when it is not set. On Windows the
// UTF-16 value is encoded as WTF-8, so an unpaired surrogate survives as
// bytes that are not valid UTF-8 and callers can tell.
std::optional<std::string> environment_variable(std::string_view name);
