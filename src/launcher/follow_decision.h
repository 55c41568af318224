// When the window follows the debuggee to a new target: the rule the watcher
// applies to each poll of the inspector's target list.
#pragma once

#include <optional>
#include <string>

struct FollowState {
    std::string shown;             // the WebSocket address the window was last sent to
    bool away_since_shown = false; // some poll since then found no usable target
};

// `seen` is the selected target's WebSocket address from one poll, or nothing
// when the inspector was away (unreachable, silent, not JSON, no usable
// target). Navigate when the address differs from the one shown, or when the
// inspector answers again after being away (engines that keep their target id
// across restarts). Returns whether to navigate to `seen`, and updates `state`.
bool follow_poll(FollowState& state, const std::optional<std::string>& seen);
