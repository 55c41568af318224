// Broken invariants: never caused by the command line, the inspector's replies
// or the web view's requests. The notice is written where the failure happens;
// the failure then unwinds to the process entry, which exits with status 101.
#pragma once

#include <source_location>
#include <string_view>

// Thrown by internal_failure; caught only by the process entry (and held by
// an event loop across a dispatch, then thrown again on the main path).
struct InternalFailure {};

// Writes the notice (thread, its id, source location, expectation, a hint on
// backtraces) to standard error and throws InternalFailure.
[[noreturn]] void internal_failure(std::string_view expectation,
                                   std::source_location where = std::source_location::current());

// The notice text, without writing it (for tests).
std::string internal_failure_notice(std::string_view thread_name, unsigned long long thread_id,
                                    std::string_view expectation, const std::source_location& where);
