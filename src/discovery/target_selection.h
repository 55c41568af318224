// From the inspector's target list to the WebSocket target.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "discovery/target_list_client.h"

// Which target is taken: without text the first one; with text the first
// whose "id", "title", "url" or "webSocketDebuggerUrl" is a string containing
// it (case-sensitive). Engines with several isolates list one target each.
using TargetFilter = std::optional<std::string>;

// The chosen target's "webSocketDebuggerUrl".
struct WsTarget {
    std::string address;  // with one leading "ws://" or "wss://" removed: what is printed
    bool secure = false;  // "wss://" was removed: the front-end must connect with TLS

    bool operator==(const WsTarget&) const = default;
};

// The WebSocket address the front-end connects to, scheme included: one text
// per target, which tells a "wss://" target from a "ws://" one.
std::string ws_url(const WsTarget& target);

// Reads the body (the whole of it is checked as JSON) and takes the target.
// Errors carry no outer context; the ones that quote the body take it over
// instead of copying it. `still_starting`, when given, is set to whether the
// failure is only that the list is empty or that no target matched the filter
// (a list that may still change as the engine starts).
Result<WsTarget> select_ws_target(std::string body, const TargetFilter& filter = std::nullopt,
                                  bool* still_starting = nullptr);

// Fetches the list (retrying until the deadline) and selects the target; with
// an empty list, or a filter that nothing matches yet, the list is fetched
// again until the deadline too. Every failure gets the context
// "failed to read inspector targets from http://{}/json". Tests shorten the
// timing; the program uses the default.
Result<WsTarget> discover_ws_target(std::string_view address, const TargetFilter& filter = std::nullopt,
                                    const FetchTiming& timing = {});
