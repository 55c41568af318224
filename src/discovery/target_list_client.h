// Fetches the inspector's target list: one HTTP/1.0 GET for "/json" per
// attempt, retried until a deadline while the inspector is not answering.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/clock.h"

struct FetchTiming {
    std::chrono::milliseconds deadline{5000};         // after the first attempt begins
    std::chrono::milliseconds pause{150};             // between attempts
    std::chrono::milliseconds receive_timeout{3000};  // bounds each single receive
};

// The body of the first successful attempt, or the last attempt's error once
// the deadline has passed. No attempt, whatever the peer does, goes on past
// the deadline by more than the receive timeout. Tests shorten the timing;
// the program uses the default.
Result<std::string> fetch_target_list(std::string_view address, const FetchTiming& timing = {});

// One attempt: resolve, connect, send the request, read to the end, check. No
// single receive waits longer than `receive_timeout`, and the attempt ends by
// `ends_by`: connecting, sending and the whole reply. A reply that is not
// complete then fails with the system's receive time-out error; a connect
// that has not succeeded, with the system's connect time-out error. Of the
// addresses a name resolves to, one that never answers gets only its share of
// the time (see connect_any_address).
Result<std::string> try_fetch_target_list(std::string_view address, std::string_view path,
                                          std::chrono::milliseconds receive_timeout, MonotonicTime ends_by);
