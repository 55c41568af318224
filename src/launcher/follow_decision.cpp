#include "launcher/follow_decision.h"

bool follow_poll(FollowState& state, const std::optional<std::string>& seen) {
    if (!seen) {
        state.away_since_shown = true;
        return false;
    }
    if (*seen == state.shown && !state.away_since_shown) return false;
    state.shown = *seen;
    state.away_since_shown = false;
    return true;
}
