// When the window follows the debuggee to a new target: the rule the watcher
// applies to each poll of the inspector's target list.
#pragma once

#include <chrono>
#include <optional>
#include <string>

struct FollowState {
    std::string shown;             // the WebSocket address the window was last sent to
    bool away_since_shown = false; // some poll since then found no usable target
    int polls_away = 0;            // polls in a row that found no usable target
};

// `seen` is the selected target's WebSocket address from one poll, or nothing
// when the inspector was away (unreachable, silent, not JSON, no usable
// target). Navigate when the address differs from the one shown, or when the
// inspector answers again after being away (engines that keep their target id
// across restarts). Returns whether to navigate to `seen`, and updates `state`.
bool follow_poll(FollowState& state, const std::optional<std::string>& seen);

// The wait from one poll's start to the next's: 250 ms, but 50 ms for the
// first 100 polls of a time away (5 s), since a restarted script listens again
// within moments of going away and each poll of a closed port costs nothing.
std::chrono::milliseconds next_poll_wait(const FollowState& state);
