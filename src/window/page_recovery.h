// When the web view's process ends by itself (a crash, the system's memory
// limit), the window loads the front-end again on the target it showed. A
// page that brings its process down as soon as it runs would then keep the
// machine busy loading it: loads after such an end come at most
// `page_recoveries` times within `page_recovery_period`, a later one waiting
// for its turn.
#pragma once

#include <array>
#include <chrono>

#include "platform/clock.h"

inline constexpr int page_recoveries = 3;
inline constexpr std::chrono::seconds page_recovery_period{60};

// When the latest `page_recoveries` loads after an end were (or are to be).
struct PageRecoveries {
    std::array<MonotonicTime, page_recoveries> loads{};
    int count = 0;
};

// The web process ended at `now`: how long to wait before the front-end is
// loaded again (zero: at once). The load is counted at the time it is to happen.
std::chrono::milliseconds next_recovery_wait(PageRecoveries& recoveries, MonotonicTime now);
