// Monotonic clock and sleep of the calling thread.
#pragma once

#include <chrono>
#include <thread>

using MonotonicTime = std::chrono::steady_clock::time_point;

inline MonotonicTime monotonic_now() { return std::chrono::steady_clock::now(); }

inline void sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
