// How an inspector address text turns into socket addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/socket_address.h"

// A literal socket address: dotted IPv4 ":" port, or "[" IPv6 ["%" zone] "]" ":" port.
std::optional<SocketAddress> parse_literal_socket_address(std::string_view text);

struct HostAndPort {
    std::string host;    // what the resolver gets
    std::uint16_t port;  // put into every resolved address
};

// Anything that is not a literal is split at its last ":". Errors (without
// context): "invalid socket address", "invalid port value".
Result<HostAndPort> split_host_and_port(std::string_view text);
