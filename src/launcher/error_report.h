// The text written to standard error when the start-up sequence fails.
#pragma once

#include <string>

#include "base/chained_error.h"

// "Error: {outermost}", then "Caused by:" with the causes (numbered when there
// are two or more), then the backtrace section when one was captured; ends in "\n".
std::string render_error_report(const ChainedError& error);

// Renders the report with the backtrace text given (tests pass their own).
std::string render_error_report(const ChainedError& error, const std::string* rendered_backtrace);
