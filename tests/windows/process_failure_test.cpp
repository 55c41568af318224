// How often a renderer that exits is brought back: a few times a minute.
#include "window/win32/process_failure.h"

#include <gtest/gtest.h>

namespace {

TEST(PageRestarts, ThreeInAnyMinute) {
    PageRestarts restarts;
    const ULONGLONG start = 5'000'000;
    EXPECT_TRUE(take_page_restart(restarts, start));
    EXPECT_TRUE(take_page_restart(restarts, start + 1'000));
    EXPECT_TRUE(take_page_restart(restarts, start + 2'000));
    EXPECT_FALSE(take_page_restart(restarts, start + 3'000));
    EXPECT_FALSE(take_page_restart(restarts, start + 59'999));
    // A minute after the first, one more.
    EXPECT_TRUE(take_page_restart(restarts, start + 60'000));
    EXPECT_FALSE(take_page_restart(restarts, start + 60'500));
    EXPECT_TRUE(take_page_restart(restarts, start + 61'000));
    // A refused one is not counted: a quiet minute later, three again.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(take_page_restart(restarts, start + 200'000 + i)) << i;
    EXPECT_FALSE(take_page_restart(restarts, start + 200'003));
}

}  // namespace
