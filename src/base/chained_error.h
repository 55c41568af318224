// The error value of every operation that can fail: context messages,
// outermost first, each following link the cause of the one before, plus an
// optional call stack captured where the value was made.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/backtrace.h"

struct ChainedError {
    std::vector<std::string> links;             // outermost first; never empty
    std::shared_ptr<const Backtrace> backtrace;  // null when capture was off
};

// The program's own text becomes the only link; captures a backtrace when on.
ChainedError error_from_message(std::string message);

// A platform failure: its text, and a cause it names itself (may be empty).
// With a non-empty context, the context comes first. Captures a backtrace when on.
ChainedError error_from_platform(std::string context, std::string platform_text,
                                 std::vector<std::string> platform_causes = {});

// Puts a context message in front; the existing backtrace stays with the value.
ChainedError wrap_error(ChainedError error, std::string context);

// Whether capture is on: read once per process from the environment.
bool backtrace_capture_enabled();
