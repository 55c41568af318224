#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/follow_decision.h"

namespace {

using std::chrono::milliseconds;

constexpr std::nullopt_t away = std::nullopt;
constexpr milliseconds poll_period{250};

MonotonicTime at(milliseconds offset) { return MonotonicTime{} + std::chrono::hours(1) + offset; }

// One poll after another, 250 ms apart, from the window opened on "h:1/a",
// and after each whether the window is sent to the address that poll saw.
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
        FollowState state = start_following("h:1/a");
        std::vector<bool> navigated;
        milliseconds now{0};
        for (const std::optional<std::string>& seen : c.polls) {
            navigated.push_back(follow_poll(state, seen, at(now += poll_period)));
            if (navigated.back()) {
                EXPECT_EQ(state.shown, *seen) << c.name;
            }
        }
        EXPECT_EQ(navigated, c.navigate) << c.name;
    }
}

// A script restarted again and again, as fast as a user or a file watcher
// can: each restart (the inspector away for a few polls, then a new target)
// is followed at the first poll that sees the new target, however many came
// before.
TEST(FollowDecision, RestartsAreFollowedAtOnce) {
    const struct {
        const char* name;
        milliseconds between;  // from one restart to the next
        int polls_away;
    } cases[] = {
        {"every 1.1 s, away for one poll", milliseconds(1100), 1},
        {"every 2 s, away for four polls", milliseconds(2000), 4},
        {"every 5 s, away for a second", milliseconds(5000), 20},
    };
    for (const auto& c : cases) {
        FollowState state = start_following("h:1/0");
        milliseconds now{0};
        for (int restart = 1; restart <= 50; ++restart) {
            const std::string target = "h:1/" + std::to_string(restart);
            const milliseconds restarted = milliseconds(restart * c.between.count());
            for (; now + poll_period < restarted; now += poll_period) {
                ASSERT_FALSE(follow_poll(state, "h:1/" + std::to_string(restart - 1), at(now))) << c.name;
            }
            for (int poll = 0; poll < c.polls_away; ++poll) follow_poll(state, away, at(now += milliseconds(50)));
            ASSERT_TRUE(follow_poll(state, target, at(now += milliseconds(50)))) << c.name << ", restart " << restart;
            now += poll_period;
        }
    }
}

// A peer whose target flaps for a minute, then stays on its last one: while
// it flaps the window is sent on at most about once a second (never twice
// within 900 ms once it has flapped for a few seconds), always to the target
// that poll saw; when the flapping ends the window is on the last target
// within 2 s, and stays there.
TEST(FollowDecision, FlappingIsFollowedCheaplyAndEndsOnTheLastTarget) {
    using Pattern = std::function<std::optional<std::string>(int poll)>;
    const struct {
        const char* name;
        Pattern seen;
    } cases[] = {
        {"two targets, every poll", [](int poll) { return std::optional<std::string>(poll % 2 ? "h:1/b" : "h:1/a"); }},
        {"two targets, every other poll",
         [](int poll) { return std::optional<std::string>(poll / 2 % 2 ? "h:1/b" : "h:1/a"); }},
        {"two targets, every third poll",
         [](int poll) { return std::optional<std::string>(poll / 3 % 2 ? "h:1/b" : "h:1/a"); }},
        {"a target, then away", [](int poll) { return poll % 2 ? std::optional<std::string>("h:1/a") : away; }},
        {"a new id every poll", [](int poll) { return std::optional<std::string>("h:1/" + std::to_string(poll)); }},
        {"three targets in turn",
         [](int poll) { return std::optional<std::string>("h:1/" + std::string(1, static_cast<char>('a' + poll % 3))); }},
    };
    for (const auto& c : cases) {
        for (const std::string last : {"h:1/a", "h:1/z"}) {
            FollowState state = start_following("h:1/a");
            std::vector<milliseconds> navigations;
            milliseconds now{0};
            const int flapping_polls = 60 * 4;
            for (int poll = 0; poll < flapping_polls; ++poll) {
                now += poll_period;
                const std::optional<std::string> seen = c.seen(poll);
                if (follow_poll(state, seen, at(now))) {
                    ASSERT_TRUE(seen.has_value()) << c.name;
                    EXPECT_EQ(state.shown, *seen) << c.name;
                    navigations.push_back(now);
                }
            }
            for (std::size_t i = 1; i < navigations.size(); ++i) {
                if (navigations[i] < milliseconds(5000)) continue;
                EXPECT_GE(navigations[i] - navigations[i - 1], milliseconds(900))
                    << c.name << ": navigations at " << navigations[i - 1].count() << " and "
                    << navigations[i].count() << " ms";
            }
            const milliseconds stopped = now;
            std::optional<milliseconds> settled;
            for (int poll = 0; poll < 40; ++poll) {
                now += poll_period;
                if (follow_poll(state, last, at(now))) {
                    EXPECT_FALSE(settled) << c.name << ": sent again after settling, at " << (now - stopped).count();
                    settled = now;
                }
            }
            EXPECT_EQ(state.shown, last) << c.name;
            if (settled) {
                EXPECT_LE(*settled - stopped, milliseconds(2000)) << c.name << ", last " << last;
            } else {
                EXPECT_FALSE(state.away_since_shown) << c.name << ": the window stayed on a target gone since";
            }
        }
    }
}

// A peer that flapped once keeps no mark on the window: a restart long after
// is followed at once again.
TEST(FollowDecision, AfterTheFlappingRestartsAreFollowedAtOnceAgain) {
    FollowState state = start_following("h:1/a");
    milliseconds now{0};
    for (int poll = 0; poll < 40; ++poll) follow_poll(state, poll % 2 ? "h:1/a" : "h:1/b", at(now += poll_period));
    for (int poll = 0; poll < 40; ++poll) follow_poll(state, "h:1/a", at(now += poll_period));
    EXPECT_EQ(state.shown, "h:1/a");
    follow_poll(state, away, at(now += poll_period));
    EXPECT_TRUE(follow_poll(state, "h:1/c", at(now += milliseconds(50))));
}

// The wait before each next poll, after each poll of a sequence: the usual
// 250 ms while the inspector answers, 50 ms for the first 100 polls away.
TEST(FollowDecision, PollWait) {
    FollowState state = start_following("h:1/a");
    milliseconds now{0};
    EXPECT_EQ(next_poll_wait(state), milliseconds(250)) << "at the start";
    follow_poll(state, "h:1/a", at(now += poll_period));
    EXPECT_EQ(next_poll_wait(state), milliseconds(250)) << "target there";
    for (int poll = 1; poll <= 100; ++poll) {
        follow_poll(state, away, at(now += milliseconds(50)));
        ASSERT_EQ(next_poll_wait(state), milliseconds(50)) << "away, poll " << poll;
    }
    follow_poll(state, away, at(now += milliseconds(50)));
    EXPECT_EQ(next_poll_wait(state), milliseconds(250)) << "away for the 101st poll";
    follow_poll(state, "h:1/b", at(now += poll_period));
    EXPECT_EQ(next_poll_wait(state), milliseconds(250)) << "back";
    follow_poll(state, away, at(now += poll_period));
    EXPECT_EQ(next_poll_wait(state), milliseconds(50)) << "away again: a new time away";
}

}  // namespace
