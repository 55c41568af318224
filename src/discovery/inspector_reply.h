// Checks of the inspector's reply to GET /json, read to its end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

// The most a reply may hold: a head of 64 KiB, a body of 16 MiB (node lists
// a target in under 1 KiB). A reply found to be longer is refused at once,
// and nothing more of it is read.
inline constexpr std::size_t max_reply_head = 64 * 1024;
inline constexpr std::size_t max_reply_body = 16 * 1024 * 1024;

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
    std::size_t head_end = 0;                  // where the body begins, once the head is complete
};

// Call after each receive with everything received so far. Answers the length
// the reply is cut to once its declared end has arrived; nothing while more
// is to be read (until the peer closes).
std::optional<std::size_t> scan_reply(ReplyScan& scan, std::string_view received);

// Call after `scan_reply` with the length received, or the length the reply
// was cut to: whether that is already more than a reply may hold.
// "malformed HTTP response from inspector" for a head that has not ended
// within its limit, "inspector reply body larger than 16 MiB" for a body
// that has grown past its limit.
Result<void> check_reply_size(const ReplyScan& scan, std::size_t received);

// The body of a well-formed 200 reply, or "stream did not contain valid UTF-8",
// "malformed HTTP response from inspector", "inspector returned non-200: {}".
// The body is the reply's own buffer with the head taken off, not a copy.
Result<std::string> body_from_reply(std::string reply);
