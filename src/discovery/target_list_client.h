// Fetches the inspector's target list: one HTTP/1.0 GET for "/json" per
// attempt, retried until a deadline while the inspector is not answering.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"

struct FetchTiming {
    std::chrono::milliseconds deadline{5000};         // after the first attempt begins
    std::chrono::milliseconds pause{150};             // between attempts
    std::chrono::milliseconds receive_timeout{3000};  // bounds each single receive
};

// The body of the first successful attempt, or the last attempt's error once
// the deadline has passed. Tests shorten the timing; the program uses the default.
Result<std::string> fetch_target_list(std::string_view address, const FetchTiming& timing = {});

// One attempt: resolve, connect, send the request, read to the end, check.
Result<std::string> try_fetch_target_list(std::string_view address, std::string_view path,
                                          std::chrono::milliseconds receive_timeout = std::chrono::milliseconds{3000});
