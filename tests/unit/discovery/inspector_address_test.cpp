/*
 * Checks the two ways an inspector address is read. parse_literal_socket_address accepts only
 * strict numeric addresses and yields their bytes, while split_host_and_port cuts at the last
 * colon, checks the port and leaves the host text unexamined. Some texts appear in both tables
 * because the first function refuses them and the second accepts them.
 */
#include <gtest/gtest.h>

#include "discovery/inspector_address.h"

namespace {

TEST(InspectorAddress, LiteralSocketAddresses) {
    struct Case {
        const char* text;
        bool literal;
        bool ipv6;
        // An IPv4 address fills the first four bytes and leaves the other twelve zero.
        std::array<std::uint8_t, 16> ip;
        std::uint16_t port;
        std::uint32_t scope;
    };
    // The number after % becomes the scope, so "[fe80::1%3]" gives 3. An IPv4-mapped address stays
    // IPv6, with ff ff in bytes 10 and 11 and the four IPv4 bytes after them.
    const Case cases[] = {
        {"127.0.0.1:9229", true, false, {127, 0, 0, 1}, 9229, 0},
        {"0.0.0.0:0", true, false, {}, 0, 0},
        {"255.255.255.255:65535", true, false, {255, 255, 255, 255}, 65535, 0},
        {"[::1]:9229", true, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 9229, 0},
        {"[::]:1", true, true, {}, 1, 0},
        {"[fe80::1%3]:9229", true, true, {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 9229, 3},
        {"[1:2:3:4:5:6:7:8]:80", true, true, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}, 80, 0},
        {"[::ffff:1.2.3.4]:80", true, true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 1, 2, 3, 4}, 80, 0},
        // Not literals: these go to the resolver (or fail there).
        {"127.0.0.1:+9229", false, false, {}, 0, 0},
        {"127.0.0.1:99999", false, false, {}, 0, 0},
        {"127.0.0.1:", false, false, {}, 0, 0},
        {"::1:9229", false, false, {}, 0, 0},
        {"localhost:9229", false, false, {}, 0, 0},
        {"127.0.0.01:9229", false, false, {}, 0, 0},
        {"127.0.0:9229", false, false, {}, 0, 0},
        {"256.0.0.1:9229", false, false, {}, 0, 0},
        {"1.2.3.4.5:9229", false, false, {}, 0, 0},
        {"[::1]9229", false, false, {}, 0, 0},
        {"[::1%x]:9229", false, false, {}, 0, 0},
        {"[1:2:3:4:5:6:7:8:9]:1", false, false, {}, 0, 0},
        {"[1::2::3]:1", false, false, {}, 0, 0},
        {"[12345::]:1", false, false, {}, 0, 0},
        {"9229", false, false, {}, 0, 0},
        {"", false, false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<SocketAddress> parsed = parse_literal_socket_address(c.text);
        // This has to stop the test on a mismatch, because the checks below read the parsed value.
        ASSERT_EQ(parsed.has_value(), c.literal) << c.text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->is_ipv6, c.ipv6) << c.text;
        EXPECT_EQ(parsed->ip, c.ip) << c.text;
        EXPECT_EQ(parsed->port, c.port) << c.text;
        EXPECT_EQ(parsed->scope_id, c.scope) << c.text;
    }
}

TEST(InspectorAddress, SplitAtLastColon) {
    struct Case {
        const char* text;
        const char* error;  // null: split succeeds
        const char* host;
        std::uint16_t port;
    };
    // A port may have one leading plus and leading zeros, so "+9229" and "0065535" pass, while a
    // lone "+", a second plus, a space or a value above 65535 is refused. "::1:9229" splits into
    // "::1" and 9229 although it is no literal address. The host may be empty, as in ":80".
    const Case cases[] = {
        {"9229", "invalid socket address", "", 0},
        {"", "invalid socket address", "", 0},
        {"-p", "invalid socket address", "", 0},
        {"127.0.0.1:99999", "invalid port value", "", 0},
        {"127.0.0.1:", "invalid port value", "", 0},
        {"h:+", "invalid port value", "", 0},
        {"h:++1", "invalid port value", "", 0},
        {"h:-1", "invalid port value", "", 0},
        {"h:1x", "invalid port value", "", 0},
        {"h: 1", "invalid port value", "", 0},
        {"h:65536", "invalid port value", "", 0},
        {"h:99999999999999999999999", "invalid port value", "", 0},
        {"127.0.0.1:+9229", nullptr, "127.0.0.1", 9229},
        {"::1:9229", nullptr, "::1", 9229},
        {"localhost:9229", nullptr, "localhost", 9229},
        {"h:0", nullptr, "h", 0},
        {"h:0065535", nullptr, "h", 65535},
        {":80", nullptr, "", 80},
        {"[::1]:80:81", nullptr, "[::1]:80", 81},
    };
    for (const Case& c : cases) {
        Result<HostAndPort> split = split_host_and_port(c.text);
        // A text without a colon and a text with a bad port give different messages, and each must
        // be the only link of the error.
        if (c.error) {
            ASSERT_FALSE(split.ok()) << c.text;
            EXPECT_EQ(split.error().links, std::vector<std::string>{c.error}) << c.text;
        } else {
            ASSERT_TRUE(split.ok()) << c.text;
            EXPECT_EQ(split.value().host, c.host) << c.text;
            EXPECT_EQ(split.value().port, c.port) << c.text;
        }
    }
}

}  // namespace
