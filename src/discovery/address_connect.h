// Connecting to one of the addresses a name resolves to.
#pragma once

#include <chrono>
#include <span>

#include "base/result.h"
#include "platform/clock.h"
#include "platform/socket.h"

// The most one address may take while others are still to be tried.
inline constexpr std::chrono::milliseconds connect_time_per_address{1000};

// The first of `addresses` that connects, tried in their order, by `ends_by`.
// An address that never answers (its packets dropped, its accept queue full)
// must not keep the attempt from a live one behind it: each address but the
// last gets at most `connect_time_per_address` and no more than an even share
// of the time left, the last one all that is left. When none connects: the
// error of the last one tried, or "could not resolve to any addresses" for
// none at all.
Result<TcpStream> connect_any_address(std::span<const SocketAddress> addresses, MonotonicTime ends_by);
