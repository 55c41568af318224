#include "launcher/follow_decision.h"

bool follow_poll(FollowState& state, const std::optional<std::string>& seen) {
    if (!seen) {
        state.away_since_shown = true;
        ++state.polls_away;
        return false;
    }
    state.polls_away = 0;
    if (*seen == state.shown && !state.away_since_shown) return false;
    state.shown = *seen;
    state.away_since_shown = false;
    return true;
}

std::chrono::milliseconds next_poll_wait(const FollowState& state) {
    constexpr std::chrono::milliseconds period{250};
    constexpr std::chrono::milliseconds period_just_away{50};
    constexpr int polls_just_away = 100;
    if (state.polls_away > 0 && state.polls_away <= polls_just_away) return period_just_away;
    return period;
}
