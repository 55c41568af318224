// From the inspector's target list to the WebSocket target.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

// The first target's "webSocketDebuggerUrl" with one leading "ws://" or
// "wss://" removed. Errors carry no outer context.
Result<std::string> select_ws_target(std::string_view body);

// Fetches the list (retrying until the deadline) and selects the target; every
// failure gets the context "failed to read inspector targets from http://{}/json".
Result<std::string> discover_ws_target(std::string_view address);
