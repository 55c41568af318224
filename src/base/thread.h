// The calling thread's name and operating-system id.
#pragma once

#include <cstdint>

// Names the calling thread (visible to debuggers); failure is ignored. Where
// the main thread's name is the process's own (Linux), the main thread keeps it,
// so that ps, top and pgrep still show the program's name.
void set_current_thread_name(const char* name);

std::uint64_t current_thread_id();
