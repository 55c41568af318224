/*
 * Checks which texts stay queued when add_pending_text is called repeatedly with a byte limit.
 * Each row starts from an empty PendingTexts, adds its texts in order, and then compares both the
 * remaining texts and the byte count kept beside them.
 */
#include "base/background_stdout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts added one after another under a limit, and what waits afterwards:
// the oldest whole texts go first, the latest always stays.
TEST(PendingTexts, DropsTheOldestWholeTextsBeyondTheLimit) {
    struct Case {
        const char* name;
        std::size_t limit;
        std::vector<std::string> added;
        std::vector<std::string> waiting;
    };
    // In the row with limit 8, adding "ghijkl" brings the total to 12 bytes; dropping "ab" and
    // "cd" leaves exactly 8, which is allowed, so "ef" stays.
    const Case cases[] = {
        {"nothing added", 10, {}, {}},
        {"under the limit: all wait", 10, {"ab", "cd", "ef"}, {"ab", "cd", "ef"}},
        {"exactly the limit", 6, {"ab", "cd", "ef"}, {"ab", "cd", "ef"}},
        {"one byte over: the oldest goes", 5, {"ab", "cd", "ef"}, {"cd", "ef"}},
        {"a long new text pushes out several", 8, {"ab", "cd", "ef", "ghijkl"}, {"ef", "ghijkl"}},
        {"a text longer than the limit stays alone", 4, {"ab", "cdefghij"}, {"cdefghij"}},
        {"then the next one replaces it", 4, {"ab", "cdefghij", "k"}, {"k"}},
        {"empty texts cost nothing", 2, {"", "ab", ""}, {"", "ab", ""}},
    };
    for (const Case& c : cases) {
        PendingTexts pending;
        for (const std::string& text : c.added) add_pending_text(pending, text, c.limit);
        EXPECT_EQ(std::vector<std::string>(pending.texts.begin(), pending.texts.end()), c.waiting) << c.name;
        std::size_t bytes = 0;
        for (const std::string& text : c.waiting) bytes += text.size();
        // The stored count must follow each drop, since it has to equal the sum of what is left.
        EXPECT_EQ(pending.bytes, bytes) << c.name;
    }
}

}  // namespace
