#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "launcher/follow_decision.h"

namespace {

constexpr std::nullopt_t away = std::nullopt;

// One poll after another from the window opened on "h:1/a", and after each
// whether the window is sent to the address that poll saw.
struct Case {
    const char* name;
    std::vector<std::optional<std::string>> polls;
    std::vector<bool> navigate;
};

TEST(FollowDecision, NavigateOrNot) {
    const Case cases[] = {
        {"same target: nothing", {"h:1/a", "h:1/a", "h:1/a"}, {false, false, false}},
        {"new target id: once", {"h:1/a", "h:1/b", "h:1/b"}, {false, true, false}},
        {"restart: away, then a new id", {"h:1/a", away, away, "h:1/b", "h:1/b"}, {false, false, false, true, false}},
        {"restart keeping the id: back after away", {away, "h:1/a", "h:1/a"}, {false, true, false}},
        {"away for good: nothing", {away, away, away}, {false, false, false}},
        {"restart faster than a poll: the id alone", {"h:1/b", "h:1/c"}, {true, true}},
        {"back to an earlier id", {"h:1/b", "h:1/a"}, {true, true}},
        {"two restarts", {away, "h:1/b", away, "h:1/c", "h:1/c"}, {false, true, false, true, false}},
        {"each return after away counts", {away, "h:1/a", away, "h:1/a"}, {false, true, false, true}},
        {"another port", {"h:2/a"}, {true}},
    };
    for (const Case& c : cases) {
        FollowState state{"h:1/a", false};
        std::vector<bool> navigated;
        for (const std::optional<std::string>& seen : c.polls) {
            navigated.push_back(follow_poll(state, seen));
            if (navigated.back()) {
                EXPECT_EQ(state.shown, *seen) << c.name;
            }
        }
        EXPECT_EQ(navigated, c.navigate) << c.name;
    }
}

// The wait before each next poll, after each poll of a sequence: the usual
// 250 ms while the inspector answers, 50 ms for the first 100 polls away.
TEST(FollowDecision, PollWait) {
    using std::chrono::milliseconds;
    FollowState state{"h:1/a", false};
    EXPECT_EQ(next_poll_wait(state), milliseconds(250)) << "at the start";
    follow_poll(state, "h:1/a");
    EXPECT_EQ(next_poll_wait(state), milliseconds(250)) << "target there";
    for (int poll = 1; poll <= 100; ++poll) {
        follow_poll(state, away);
        ASSERT_EQ(next_poll_wait(state), milliseconds(50)) << "away, poll " << poll;
    }
    follow_poll(state, away);
    EXPECT_EQ(next_poll_wait(state), milliseconds(250)) << "away for the 101st poll";
    follow_poll(state, "h:1/b");
    EXPECT_EQ(next_poll_wait(state), milliseconds(250)) << "back";
    follow_poll(state, away);
    EXPECT_EQ(next_poll_wait(state), milliseconds(50)) << "away again: a new time away";
}

}  // namespace
