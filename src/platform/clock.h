// Monotonic clock and sleep of the calling thread.
#pragma once

#include <chrono>
#include <thread>

using MonotonicTime = std::chrono::steady_clock::time_point;

inline MonotonicTime monotonic_now() { return std::chrono::steady_clock::now(); }

inline void sleep_for(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// What is left until `end`, rounded up to whole milliseconds; 0 once it has passed.
inline std::chrono::milliseconds time_left(MonotonicTime end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - monotonic_now());
    return left.count() > 0 ? left : std::chrono::milliseconds{0};
}
