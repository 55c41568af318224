#include <gtest/gtest.h>

#include <vector>

#include "window/page_recovery.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

MonotonicTime at(milliseconds offset) { return MonotonicTime{} + std::chrono::hours(1) + offset; }

// The web process ends at each of these times (from the window's start);
// the wait before each load of the page again.
struct Case {
    const char* name;
    std::vector<milliseconds> ends;
    std::vector<milliseconds> waits;
};

TEST(PageRecovery, WaitBeforeTheNextLoad) {
    const Case cases[] = {
        {"one end: at once", {seconds(5)}, {milliseconds(0)}},
        {"three within a minute: each at once", {seconds(1), seconds(2), seconds(3)}, {milliseconds(0), milliseconds(0), milliseconds(0)}},
        {"a fourth within the minute waits for the first's minute to pass",
         {seconds(1), seconds(2), seconds(3), seconds(4)},
         {milliseconds(0), milliseconds(0), milliseconds(0), seconds(57)}},
        {"the fourth a minute after the first: at once",
         {seconds(1), seconds(2), seconds(3), seconds(61)},
         {milliseconds(0), milliseconds(0), milliseconds(0), milliseconds(0)}},
        {"ends one after another: three a minute, no more",
         {seconds(0), seconds(0), seconds(0), seconds(0), seconds(0), seconds(0), seconds(0)},
         {milliseconds(0), milliseconds(0), milliseconds(0), seconds(60), seconds(60), seconds(60), seconds(120)}},
        {"a crash a second: the waits grow, never the rate",
         {seconds(0), seconds(1), seconds(2), seconds(3), seconds(4)},
         {milliseconds(0), milliseconds(0), milliseconds(0), seconds(57), seconds(57)}},
        {"rare ends: always at once",
         {seconds(0), seconds(100), seconds(200), seconds(300), seconds(400)},
         {milliseconds(0), milliseconds(0), milliseconds(0), milliseconds(0), milliseconds(0)}},
        {"a part of a millisecond rounds up",
         {milliseconds(0), milliseconds(0), milliseconds(0), milliseconds(59999)},
         {milliseconds(0), milliseconds(0), milliseconds(0), milliseconds(1)}},
    };
    for (const Case& c : cases) {
        PageRecoveries recoveries;
        std::vector<milliseconds> waits;
        for (milliseconds end : c.ends) waits.push_back(next_recovery_wait(recoveries, at(end)));
        EXPECT_EQ(waits, c.waits) << c.name;
    }
}

// Over any minute, however the ends come, at most three loads.
TEST(PageRecovery, AtMostThreeLoadsAMinute) {
    PageRecoveries recoveries;
    std::vector<milliseconds> loads;
    for (int i = 0; i < 200; ++i) {
        const milliseconds end{i * 137};
        loads.push_back(end + next_recovery_wait(recoveries, at(end)));
    }
    for (std::size_t i = 0; i + page_recoveries < loads.size(); ++i) {
        EXPECT_GE(loads[i + page_recoveries] - loads[i], page_recovery_period) << i;
    }
}

}  // namespace
