// The calling thread's name and operating-system id.
#pragma once

#include <cstdint>

// Names the calling thread (visible to debuggers); failure is ignored.
void set_current_thread_name(const char* name);

std::uint64_t current_thread_id();
