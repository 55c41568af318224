// With --follow the window moves the running front-end to each new target in
// place (the host bridge's re-attach script) where the page can, and loads
// the new address where it cannot. Both window hosts count the targets the
// same way.
#pragma once

// A page re-attached in place keeps some of each target it showed (its web
// process about 0.9 MB a restart over 1,000 restarts); every so many targets
// it is loaded afresh instead (on Linux in a new web process, since the old
// one keeps what it grew to), which bounds that at the price of one slower
// restart in as many.
inline constexpr int targets_per_page = 50;

// How many targets the page showed since it was last loaded.
struct TargetSwitches {
    int targets_in_page = 0;
};

// Counts the next followed target: true when it is to be loaded afresh (and
// the count starts again), false when the page is to move to it in place.
inline bool next_target_loads_page(TargetSwitches& switches) {
    if (++switches.targets_in_page < targets_per_page) return false;
    switches.targets_in_page = 0;
    return true;
}
