// The text written to standard error when the start-up sequence fails.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/chained_error.h"

// "Error: {outermost}", then "Caused by:" with the causes (numbered when there
// are two or more), then the backtrace section when one was captured; ends in "\n".
std::string render_error_report(const ChainedError& error);

// Renders the report with the backtrace text given (tests pass their own).
std::string render_error_report(const ChainedError& error, const std::string* rendered_backtrace);

// The same report handed to `write` piece by piece, in order: a cause that
// quotes a reply of megabytes is never copied whole.
void render_error_report(const ChainedError& error, const std::string* rendered_backtrace,
                         const std::function<void(std::string_view)>& write);

// Writes the report to standard error, through a small buffer.
void write_error_report(const ChainedError& error);
