/*
 * Builds the notice of a broken invariant as one string, adds a stack or a hint on how to get one,
 * writes it and then throws to unwind.
 */
#include "base/internal_failure.h"

#include <string>

#include "base/chained_error.h"
#include "base/backtrace.h"
#include "base/console.h"
#include "base/thread.h"

std::string internal_failure_notice(std::string_view thread_name, unsigned long long thread_id,
                                    std::string_view expectation, const SourceLocation& where) {
    std::string notice = "\nthread '";
    notice += thread_name;
    notice += "' (" + std::to_string(thread_id) + ") failed at ";
    notice += where.file;
    notice += ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ":\n";
    notice += expectation;
    notice += "\n";
    return notice;
}

void internal_failure(std::string_view expectation, SourceLocation where) {
    // The program has one thread of its own, named "main" by the process entry.
    std::string notice = internal_failure_notice("main", current_thread_id(), expectation, where);
    if (backtrace_capture_enabled()) {
        // Skips one frame, this function's own, so the stack begins at the code that found the
        // invariant broken.
        notice += "stack backtrace:\n" + render_backtrace(capture_backtrace(1));
    } else {
        notice += "note: run with `TARNIX_BACKTRACE=1` environment variable to display a backtrace\n";
    }
    write_stderr(notice);
    // Thrown only after the write, so the notice is out before any destructor runs during
    // unwinding.
    throw InternalFailure{};
}
