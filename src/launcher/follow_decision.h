// When the window follows the debuggee to a new target: the rule the watcher
// applies to each poll of the inspector's target list.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "platform/clock.h"

// A peer whose target changes this many times within `storm_window` is
// flapping (a real restart changes it once, and takes longer than a poll).
inline constexpr int storm_changes = 5;
inline constexpr std::chrono::milliseconds storm_window{4000};
// While it flaps, a change is followed only once the target has stayed the
// same this long, and never sooner than `storm_follow_gap` after the last.
inline constexpr std::chrono::milliseconds storm_settle{750};
inline constexpr std::chrono::milliseconds storm_follow_gap{1000};

struct FollowState {
    std::string shown;             // the WebSocket address the window was last sent to
    bool away_since_shown = false; // some poll since then found no usable target
    int polls_away = 0;            // polls in a row that found no usable target
    std::optional<std::string> last_seen;  // the previous poll's target (nothing: away)
    // When the target last changed from one poll to the next (a new address,
    // or one back after a time away): the latest `storm_changes`, in a ring.
    std::array<MonotonicTime, storm_changes> changes{};
    int change_count = 0;
    MonotonicTime last_follow{};
};

// The state of a window just opened on `shown`.
FollowState start_following(std::string shown);

// `seen` is the selected target's WebSocket address from one poll at `now`,
// or nothing when the inspector was away (unreachable, silent, not JSON, no
// usable target). Navigate when the address differs from the one shown, or
// when the inspector answers again after being away (engines that keep their
// target id across restarts); but while the target flaps (see above), only
// to a target that has stayed, at most about once a second, so the window
// ends on the latest target within a second of the flapping's end. Returns
// whether to navigate to `seen`, and updates `state`.
bool follow_poll(FollowState& state, const std::optional<std::string>& seen, MonotonicTime now);

// The wait from one poll's start to the next's: 250 ms, but 50 ms for the
// first 100 polls of a time away (5 s), since a restarted script listens again
// within moments of going away and each poll of a closed port costs nothing.
std::chrono::milliseconds next_poll_wait(const FollowState& state);
