/*
 * Turns an address text into its binary parts without any name lookup. A literal is parsed
 * strictly: the bracketed form goes through the IPv6 parser, the other through the dotted IPv4
 * parser, and one bounded decimal reader serves octets, zone and port. Text that is no literal can
 * be split into host and port instead, with a slightly looser port. Nothing is kept between calls,
 * and a failed parse yields no partial address.
 */
#include "discovery/inspector_address.h"

#include <cctype>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives 0 to 15, or -1 for any other character, on which `read_groups` refuses the address.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A decimal number of at most `max_digits` digits (0: unbounded) that fits in
// `max_value`. Leading zeros are refused where `allow_zero_prefix` is false.
std::optional<std::uint64_t> read_decimal(std::string_view text, std::size_t max_digits, std::uint64_t max_value,
                                          bool allow_zero_prefix) {
    if (text.empty()) return std::nullopt;
    if (max_digits != 0 && text.size() > max_digits) return std::nullopt;
    if (!allow_zero_prefix && text.size() > 1 && text[0] == '0') return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so `value` is within `max_value` before the next
        // multiplication. With limits of at most 0xFFFFFFFF, as used here, the 64-bit value cannot
        // wrap however many digits follow.
        if (value > max_value) return std::nullopt;
    }
    return value;
}

std::optional<std::array<std::uint8_t, 4>> parse_ipv4(std::string_view text) {
    std::array<std::uint8_t, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        std::size_t dot = text.find('.');
        // The fourth part is all the remaining text: "1.2.3.4.5" leaves "4.5", which fails on its
        // dot.
        std::string_view part = i < 3 ? text.substr(0, dot) : text;
        if (i < 3 && dot == std::string_view::npos) return std::nullopt;
        std::optional<std::uint64_t> value = read_decimal(part, 3, 255, false);
        if (!value) return std::nullopt;
        octets[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*value);
        if (i < 3) text.remove_prefix(dot + 1);
    }
    return octets;
}

// Up to eight groups of 1-4 hex digits, one "::" for a run of zero groups, and
// an optional dotted IPv4 address in place of the last two groups.
std::optional<std::array<std::uint8_t, 16>> parse_ipv6(std::string_view text) {
    // Groups before and after the "::" are collected apart, because the length of the zero run
    // between them is known only when both are counted.
    std::array<std::uint16_t, 8> head{}, tail{};
    std::size_t head_count = 0, tail_count = 0;
    bool compressed = false;

    std::size_t double_colon = text.find("::");
    std::string_view first = text, second;
    if (double_colon != std::string_view::npos) {
        compressed = true;
        first = text.substr(0, double_colon);
        second = text.substr(double_colon + 2);
        // Three colons in a row get past this test: "1:::2" leaves ":2" here, which is refused
        // later for its empty first group.
        if (second.find("::") != std::string_view::npos) return std::nullopt;
    }

    // Reads colon-separated groups; an IPv4 tail is allowed only as the last part.
    auto read_groups = [](std::string_view part, std::array<std::uint16_t, 8>& out, std::size_t& count,
                          bool ipv4_allowed) -> bool {
        // An empty side is normal next to "::", as in "::1". A wholly empty text also passes here
        // and is refused by the count of eight below.
        if (part.empty()) return true;
        while (true) {
            std::size_t colon = part.find(':');
            std::string_view group = part.substr(0, colon);
            if (colon == std::string_view::npos && ipv4_allowed && group.find('.') != std::string_view::npos) {
                std::optional<std::array<std::uint8_t, 4>> v4 = parse_ipv4(group);
                if (!v4 || count + 2 > 8) return false;
                out[count++] = static_cast<std::uint16_t>(((*v4)[0] << 8) | (*v4)[1]);
                out[count++] = static_cast<std::uint16_t>(((*v4)[2] << 8) | (*v4)[3]);
                return true;
            }
            // The limit of four digits keeps the shift below within 16 bits. The empty test
            // refuses a single colon at either end, as in "1:".
            if (group.empty() || group.size() > 4 || count >= 8) return false;
            std::uint16_t value = 0;
            for (char c : group) {
                int h = hex_value(c);
                if (h < 0) return false;
                value = static_cast<std::uint16_t>((value << 4) | h);
            }
            out[count++] = value;
            if (colon == std::string_view::npos) return true;
            part.remove_prefix(colon + 1);
        }
    };

    // The first part may end in IPv4 only when there is no "::", since otherwise it is not the end
    // of the address.
    if (!read_groups(first, head, head_count, !compressed)) return std::nullopt;
    if (compressed && !read_groups(second, tail, tail_count, true)) return std::nullopt;
    // At most seven written groups may accompany "::", so it stands for at least one zero group.
    if (compressed ? head_count + tail_count > 7 : head_count != 8) return std::nullopt;

    std::array<std::uint16_t, 8> groups{};
    for (std::size_t i = 0; i < head_count; ++i) groups[i] = head[i];
    // The tail is aligned to the end: for "fe80::1:2" it lands in groups 6 and 7, and groups 1 to
    // 5 stay zero.
    for (std::size_t i = 0; i < tail_count; ++i) groups[8 - tail_count + i] = tail[i];
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        // The high byte goes first, which is network order.
        bytes[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(groups[i] & 0xFF);
    }
    return bytes;
}

}  // namespace

std::optional<SocketAddress> parse_literal_socket_address(std::string_view text) {
    SocketAddress address;
    std::string_view port_text;
    if (!text.empty() && text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            return std::nullopt;
        }
        std::string_view inside = text.substr(1, close - 1);
        std::size_t percent = inside.find('%');
        if (percent != std::string_view::npos) {
            // The zone must be a number: "%eth0" and a bare "%" are both refused, while leading
            // zeros are accepted.
            std::optional<std::uint64_t> zone = read_decimal(inside.substr(percent + 1), 0, 0xFFFFFFFFu, true);
            if (!zone) return std::nullopt;
            address.scope_id = static_cast<std::uint32_t>(*zone);
            inside = inside.substr(0, percent);
        }
        std::optional<std::array<std::uint8_t, 16>> ip = parse_ipv6(inside);
        if (!ip) return std::nullopt;
        address.is_ipv6 = true;
        address.ip = *ip;
        port_text = text.substr(close + 2);
    } else {
        // An IPv6 address without brackets fails here, because the text before its first colon is
        // not dotted IPv4.
        std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        std::optional<std::array<std::uint8_t, 4>> ip = parse_ipv4(text.substr(0, colon));
        if (!ip) return std::nullopt;
        for (std::size_t i = 0; i < 4; ++i) address.ip[i] = (*ip)[i];
        port_text = text.substr(colon + 1);
    }
    std::optional<std::uint64_t> port = read_decimal(port_text, 0, 65535, true);
    if (!port) return std::nullopt;
    address.port = static_cast<std::uint16_t>(*port);
    return address;
}

Result<HostAndPort> split_host_and_port(std::string_view text) {
    // The last colon is used so that "::1:9229" splits into "::1" and 9229. An empty host is
    // passed on as it is.
    std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return error_from_message("invalid socket address");
    std::string_view port_text = text.substr(colon + 1);
    // One plus sign is accepted here, though not in a literal's port; a second one fails as a
    // non-digit.
    if (port_text.starts_with('+')) port_text.remove_prefix(1);
    std::optional<std::uint64_t> port = read_decimal(port_text, 0, 65535, true);
    if (!port) return error_from_message("invalid port value");
    return HostAndPort{std::string(text.substr(0, colon)), static_cast<std::uint16_t>(*port)};
}
