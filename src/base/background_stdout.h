// Standard output written by a thread of its own, for the information lines
// of a program that must go on whatever standard output does: the window must
// open and the --follow watcher must keep polling when standard output is a
// pipe nobody reads (`| less` left at its first page), a terminal held with
// Ctrl+S or a console in selection mode.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

// What waits for the writer, oldest first, and its size in bytes.
struct PendingTexts {
    std::deque<std::string> texts;
    std::size_t bytes = 0;
};

// Adds `text` at the end; then, while more than `limit` bytes wait, drops the
// oldest whole texts (never the one just added: the latest is what counts).
void add_pending_text(PendingTexts& pending, std::string text, std::size_t limit);

// Returns at once. A writer thread, started by the first call, writes each
// text whole, in order. While it is stuck, at most 64 KiB wait; older texts
// are dropped for newer ones, so what comes out once standard output moves
// again ends with the latest.
void write_stdout_in_background(std::string text);

// Before the process ends: waits until everything handed over is written, or
// for `limit` at most (a writer that is stuck stays so).
void finish_background_stdout(std::chrono::milliseconds limit);

// How long the end of the process waits for that: a closed window should not
// linger over a standard output nobody reads.
inline constexpr std::chrono::milliseconds background_stdout_end_wait{500};
