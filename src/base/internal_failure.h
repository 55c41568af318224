// Broken invariants: never caused by the command line, the inspector's replies
// or the web view's requests. The notice is written where the failure happens;
// the failure then unwinds to the process entry, which exits with status 101.
#pragma once

#include <string>
#include <string_view>
#include <version>
#ifdef __cpp_lib_source_location
#include <source_location>
#endif

// Where a failure was raised. Our own small record: clang 14 with GCC 12's
// library (the fuzz build) has no std::source_location, but clang's builtins
// give the same.
struct SourceLocation {
    const char* file = "";
    unsigned line = 0;
    unsigned column = 0;

#ifdef __cpp_lib_source_location
    static constexpr SourceLocation current(std::source_location at = std::source_location::current()) {
        return SourceLocation{at.file_name(), at.line(), at.column()};
    }
#else
    static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                            unsigned column = __builtin_COLUMN()) {
        return SourceLocation{file, line, column};
    }
#endif
};

// Thrown by internal_failure; caught only by the process entry (and held by
// an event loop across a dispatch, then thrown again on the main path).
struct InternalFailure {};

// Writes the notice (thread, its id, source location, expectation, a hint on
// backtraces) to standard error and throws InternalFailure.
[[noreturn]] void internal_failure(std::string_view expectation, SourceLocation where = SourceLocation::current());

// The notice text, without writing it (for tests).
std::string internal_failure_notice(std::string_view thread_name, unsigned long long thread_id,
                                    std::string_view expectation, const SourceLocation& where);
