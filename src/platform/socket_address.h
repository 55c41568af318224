// A resolved IPv4 or IPv6 socket address, independent of the socket API.
#pragma once

#include <array>
#include <cstdint>

struct SocketAddress {
    bool is_ipv6 = false;
    std::array<std::uint8_t, 16> ip{};  // IPv4 uses the first 4 bytes, network order
    std::uint16_t port = 0;
    std::uint32_t scope_id = 0;  // IPv6 zone index
    std::uint32_t flowinfo = 0;  // IPv6 only
};
