// Checks of the inspector's reply to GET /json, read to its end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

// The request bytes for `path`, with `host` as the Host header.
std::string target_list_request(std::string_view path, std::string_view host);

// Where the reply ends when its head is complete and declares one valid
// Content-Length: head, separator and that many body bytes. Nothing otherwise,
// and the reply then ends when the peer closes. Node's inspector answers and
// keeps the connection open, so without this every fetch would wait for the
// receive time-out and fail.
std::optional<std::size_t> declared_reply_length(std::string_view received);

// How far a reply that is still arriving has been looked at. Each byte is
// searched for the end of the head once, so a peer that never sends it costs
// linear time, however it splits its bytes.
struct ReplyScan {
    std::size_t searched = 0;                  // bytes known not to start the separator
    bool head_complete = false;                // "\r\n\r\n" has arrived
    std::optional<std::size_t> declared_end;   // from declared_reply_length, once the head is complete
};

// Call after each receive with everything received so far. Answers the length
// the reply is cut to once its declared end has arrived; nothing while more
// is to be read (until the peer closes).
std::optional<std::size_t> scan_reply(ReplyScan& scan, std::string_view received);

// The body of a well-formed 200 reply, or "stream did not contain valid UTF-8",
// "malformed HTTP response from inspector", "inspector returned non-200: {}".
Result<std::string> body_from_reply(std::string_view reply);
