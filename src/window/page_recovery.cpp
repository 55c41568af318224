#include "window/page_recovery.h"

#include <algorithm>

std::chrono::milliseconds next_recovery_wait(PageRecoveries& recoveries, MonotonicTime now) {
    MonotonicTime load = now;
    // The slot of the oldest of the latest loads, which the next one takes.
    const int slot = recoveries.count % page_recoveries;
    if (recoveries.count >= page_recoveries) load = std::max(load, recoveries.loads[slot] + page_recovery_period);
    recoveries.loads[slot] = load;
    ++recoveries.count;
    return std::chrono::ceil<std::chrono::milliseconds>(load - now);
}
