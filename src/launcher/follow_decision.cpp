#include "launcher/follow_decision.h"

namespace {

void note_change(FollowState& state, MonotonicTime now) {
    state.changes[state.change_count % storm_changes] = now;
    ++state.change_count;
}

MonotonicTime last_change(const FollowState& state) {
    return state.changes[(state.change_count - 1) % storm_changes];
}

// The oldest of the last `storm_changes` changes happened within the window.
bool flapping(const FollowState& state, MonotonicTime now) {
    if (state.change_count < storm_changes) return false;
    return now - state.changes[state.change_count % storm_changes] < storm_window;
}

}  // namespace

FollowState start_following(std::string shown) {
    FollowState state;
    state.last_seen = shown;
    state.shown = std::move(shown);
    return state;
}

bool follow_poll(FollowState& state, const std::optional<std::string>& seen, MonotonicTime now) {
    if (!seen) {
        state.away_since_shown = true;
        ++state.polls_away;
        state.last_seen.reset();
        return false;
    }
    state.polls_away = 0;
    if (state.last_seen != seen) note_change(state, now);
    state.last_seen = seen;
    if (*seen == state.shown && !state.away_since_shown) return false;
    if (flapping(state, now) &&
        (now - last_change(state) < storm_settle || now - state.last_follow < storm_follow_gap)) {
        return false;
    }
    state.shown = *seen;
    state.away_since_shown = false;
    state.last_follow = now;
    return true;
}

std::chrono::milliseconds next_poll_wait(const FollowState& state) {
    constexpr std::chrono::milliseconds period{250};
    constexpr std::chrono::milliseconds period_just_away{50};
    constexpr int polls_just_away = 100;
    if (state.polls_away > 0 && state.polls_away <= polls_just_away) return period_just_away;
    return period;
}
