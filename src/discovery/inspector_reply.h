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

// The body of a well-formed 200 reply, or "stream did not contain valid UTF-8",
// "malformed HTTP response from inspector", "inspector returned non-200: {}".
Result<std::string> body_from_reply(std::string_view reply);
