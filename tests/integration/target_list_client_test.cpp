// The discovery client against a fake inspector over real loopback TCP.
#include <gtest/gtest.h>

#include <regex>

#include "discovery/target_list_client.h"
#include "discovery/target_selection.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "support/fake_inspector.h"

namespace {

using namespace std::chrono_literals;

#ifdef _WIN32
constexpr const char* refused_code = "10061";
constexpr const char* timed_out_code = "10060";
#else
constexpr const char* refused_code = "111";
constexpr const char* timed_out_code = "11";
#endif

// Short timing so that retries and time-outs do not take seconds.
const FetchTiming quick{300ms, 20ms, 300ms};

std::string address_of(const FakeInspector& inspector) { return "127.0.0.1:" + std::to_string(inspector.port); }

bool is_os_error(const std::string& text, const std::string& code) {
    return std::regex_match(text, std::regex(".+ \\(os error " + code + "\\)"));
}

std::string joined(const ChainedError& error) {
    std::string text;
    for (const std::string& link : error.links) text += "[" + link + "]";
    return text;
}

TEST(TargetListClient, ReplyKinds) {
    struct Case {
        const char* name;
        FakeBehaviour behaviour;
        std::string reply;
        const char* body;   // null: refused with `error`
        const char* error;  // the only link; null with `os_code` set
        const char* os_code;
    };
    const Case cases[] = {
        {"200 with header", FakeBehaviour::reply_and_close,
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[]", "[]", nullptr, nullptr},
        {"separator inside body", FakeBehaviour::reply_and_close, "HTTP/1.0 200 OK\r\n\r\n[\r\n\r\n]", "[\r\n\r\n]",
         nullptr, nullptr},
        {"large body read to its end", FakeBehaviour::reply_and_close,
         "HTTP/1.0 200 OK\r\n\r\n" + std::string(300000, 'x'), nullptr, nullptr, nullptr},
        {"404", FakeBehaviour::reply_and_close, "HTTP/1.1 404 Not Found\r\n\r\n", nullptr,
         "inspector returned non-200: HTTP/1.1 404 Not Found", nullptr},
        {"bare LF", FakeBehaviour::reply_and_close, "HTTP/1.1 200 OK\nA: b\n\n[]", nullptr,
         "malformed HTTP response from inspector", nullptr},
        {"closed without a word", FakeBehaviour::close_at_once, "", nullptr, "malformed HTTP response from inspector",
         nullptr},
        {"invalid UTF-8", FakeBehaviour::reply_and_close, "HTTP/1.1 200 OK\r\n\r\n\xFE", nullptr,
         "stream did not contain valid UTF-8", nullptr},
        {"silent after reply without length times out", FakeBehaviour::reply_and_linger,
         "HTTP/1.1 200 OK\r\n\r\n[]", nullptr, nullptr, timed_out_code},
        {"silent after reply with its length is complete", FakeBehaviour::reply_and_linger,
         "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n[1]", "[1]", nullptr, nullptr},
        {"bytes beyond the declared length are not body", FakeBehaviour::reply_and_close,
         "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n[1]xyz", "[1]", nullptr, nullptr},
        {"peer closes before its declared length: what arrived", FakeBehaviour::reply_and_close,
         "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n[1]", "[1]", nullptr, nullptr},
        {"huge declared length: read to the close", FakeBehaviour::reply_and_close,
         "HTTP/1.0 200 OK\r\nContent-Length: 999999999999999\r\n\r\n[1]", "[1]", nullptr, nullptr},
        {"huge declared length and silence times out", FakeBehaviour::reply_and_linger,
         "HTTP/1.0 200 OK\r\nContent-Length: 999999999999999\r\n\r\n[1]", nullptr, nullptr, timed_out_code},
        {"404 with length", FakeBehaviour::reply_and_linger, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n",
         nullptr, "inspector returned non-200: HTTP/1.0 404 Not Found", nullptr},
    };
    for (const Case& c : cases) {
        std::int64_t sockets_before = open_socket_count();
        FakeInspector inspector = start_fake_inspector(c.behaviour, c.reply);
        Result<std::string> body = fetch_target_list(address_of(inspector), quick);
        std::vector<std::string> requests = fake_inspector_requests(inspector);
        stop_fake_inspector(inspector);
        EXPECT_EQ(open_socket_count(), sockets_before) << c.name << ": a socket was left open";
        if (c.body || (!c.error && !c.os_code)) {
            ASSERT_TRUE(body.ok()) << c.name << ": " << joined(body.error());
            if (c.body) {
                EXPECT_EQ(body.value(), c.body) << c.name;
            }
            EXPECT_EQ(requests.size(), 1u) << c.name << ": success ends the retries";
            continue;
        }
        ASSERT_FALSE(body.ok()) << c.name;
        ASSERT_EQ(body.error().links.size(), 1u) << c.name << ": " << joined(body.error());
        if (c.error) {
            EXPECT_EQ(body.error().links[0], c.error) << c.name;
        } else {
            EXPECT_TRUE(is_os_error(body.error().links[0], c.os_code)) << c.name << ": " << body.error().links[0];
        }
        if (c.behaviour != FakeBehaviour::close_at_once && c.behaviour != FakeBehaviour::reply_and_linger) {
            EXPECT_GE(requests.size(), 2u) << c.name << ": failures are retried until the deadline";
        }
    }
    std::string large = "HTTP/1.0 200 OK\r\n\r\n" + std::string(300000, 'x');
    FakeInspector inspector = start_fake_inspector(FakeBehaviour::reply_and_close, large);
    Result<std::string> body = fetch_target_list(address_of(inspector), quick);
    stop_fake_inspector(inspector);
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(body.value().size(), 300000u);
}

// Megabytes of head without its end are read to the close and then refused;
// looking for the end costs each byte once (reply_scan_bench shows the figures).
TEST(TargetListClient, HeadWithoutEndMegabytesLong) {
    std::int64_t sockets_before = open_socket_count();
    FakeInspector inspector =
        start_fake_inspector(FakeBehaviour::reply_and_close, "HTTP/1.0 200 OK\r\n" + std::string(6 << 20, 'x'));
    Result<std::string> body = try_fetch_target_list(address_of(inspector), "/json");
    stop_fake_inspector(inspector);
    EXPECT_EQ(open_socket_count(), sockets_before);
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(joined(body.error()), "[malformed HTTP response from inspector]");
}

TEST(TargetListClient, SendsExactRequestWithAddressAsHost) {
    for (bool via_resolver : {false, true}) {
        FakeInspector inspector = start_fake_inspector(FakeBehaviour::reply_and_close, "HTTP/1.0 200 OK\r\n\r\n[]");
        // "+port" is no literal socket address, so the resolver path is taken.
        std::string address = via_resolver ? "127.0.0.1:+" + std::to_string(inspector.port) : address_of(inspector);
        Result<std::string> body = try_fetch_target_list(address, "/json");
        std::vector<std::string> requests = fake_inspector_requests(inspector);
        stop_fake_inspector(inspector);
        ASSERT_TRUE(body.ok()) << address << ": " << joined(body.error());
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0], "GET /json HTTP/1.0\r\nHost: " + address +
                                   "\r\nAccept: application/json\r\nConnection: close\r\n\r\n");
    }
}

TEST(TargetListClient, LocalhostTriesEveryResolvedAddress) {
    // The fake listens on IPv4 only; localhost may resolve to ::1 first.
    FakeInspector inspector = start_fake_inspector(FakeBehaviour::reply_and_close, "HTTP/1.0 200 OK\r\n\r\n[1]");
    std::string address = "localhost:" + std::to_string(inspector.port);
    Result<std::string> body = try_fetch_target_list(address, "/json");
    std::vector<std::string> requests = fake_inspector_requests(inspector);
    stop_fake_inspector(inspector);
    ASSERT_TRUE(body.ok()) << joined(body.error());
    EXPECT_EQ(body.value(), "[1]");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\r\nHost: " + address + "\r\n"), std::string::npos);
}

TEST(TargetListClient, ConnectFailuresCarryContext) {
    std::uint16_t port = unused_loopback_port();
    struct Case {
        std::string address;
        const char* cause;      // exact text, or null for an OS error
        const char* os_code;    // null: any code
    };
    const Case cases[] = {
        {"127.0.0.1:" + std::to_string(port), nullptr, refused_code},
        {"9229", "invalid socket address", nullptr},
        {"", "invalid socket address", nullptr},
        {"-p", "invalid socket address", nullptr},
        {"127.0.0.1:99999", "invalid port value", nullptr},
        {"127.0.0.1:", "invalid port value", nullptr},
        {"no-such-host.invalid:9229", nullptr, nullptr},
    };
    std::int64_t sockets_before = open_socket_count();
    for (const Case& c : cases) {
        Result<std::string> body = try_fetch_target_list(c.address, "/json");
        ASSERT_FALSE(body.ok()) << c.address;
        ASSERT_EQ(body.error().links.size(), 2u) << c.address << ": " << joined(body.error());
        EXPECT_EQ(body.error().links[0], "connect to inspector at " + c.address);
        if (c.cause) {
            EXPECT_EQ(body.error().links[1], c.cause) << c.address;
        } else {
            EXPECT_TRUE(is_os_error(body.error().links[1], c.os_code ? c.os_code : "-?[0-9]+"))
                << c.address << ": " << body.error().links[1];
        }
    }
    EXPECT_EQ(open_socket_count(), sockets_before);
}

TEST(TargetListClient, RetriesUntilDeadlineThenReportsLastError) {
    MonotonicTime start = monotonic_now();
    Result<std::string> body = fetch_target_list("9229", quick);
    std::chrono::nanoseconds waited = monotonic_now() - start;
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error().links, (std::vector<std::string>{"connect to inspector at 9229", "invalid socket address"}));
    EXPECT_GE(waited, quick.deadline) << "reported before the deadline";
}

TEST(TargetListClient, InspectorStartingLateIsFound) {
    FakeInspector inspector =
        start_fake_inspector(FakeBehaviour::reply_and_close, "HTTP/1.1 200 OK\r\n\r\n[\"late\"]", 400ms);
    std::int64_t sockets_before = open_socket_count();
    Result<std::string> body = fetch_target_list(address_of(inspector), FetchTiming{3000ms, 50ms, 1000ms});
    EXPECT_EQ(open_socket_count(), sockets_before);
    std::vector<std::string> requests = fake_inspector_requests(inspector);
    stop_fake_inspector(inspector);
    ASSERT_TRUE(body.ok()) << joined(body.error());
    EXPECT_EQ(body.value(), "[\"late\"]");
    EXPECT_EQ(requests.size(), 1u);
}

TEST(DiscoverWsTarget, WrapsEveryFailureOnceWithoutRefetch) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> causes;  // after the outer context; "{body}" is replaced
    };
    const Case cases[] = {
        {"empty body", "HTTP/1.0 200 OK\r\n\r\n",
         {"inspector /json was not valid JSON", "EOF while parsing a value at line 1 column 0"}},
        {"no target", "HTTP/1.0 200 OK\r\n\r\n[\n]\n", {"no webSocketDebuggerUrl in inspector /json: [\n]\n"}},
    };
    for (const Case& c : cases) {
        FakeInspector inspector = start_fake_inspector(FakeBehaviour::reply_and_close, c.reply);
        std::string address = address_of(inspector);
        Result<std::string> target = discover_ws_target(address);
        std::vector<std::string> requests = fake_inspector_requests(inspector);
        stop_fake_inspector(inspector);
        ASSERT_FALSE(target.ok()) << c.name;
        std::vector<std::string> expected = {"failed to read inspector targets from http://" + address + "/json"};
        expected.insert(expected.end(), c.causes.begin(), c.causes.end());
        EXPECT_EQ(target.error().links, expected) << c.name;
        EXPECT_EQ(requests.size(), 1u) << c.name << ": an unusable list is not fetched again";
    }
    FakeInspector inspector = start_fake_inspector(
        FakeBehaviour::reply_and_close,
        "HTTP/1.1 200 OK\r\n\r\n[{\"webSocketDebuggerUrl\":\"ws://127.0.0.1:9229/target-1\"}]");
    Result<std::string> target = discover_ws_target(address_of(inspector));
    stop_fake_inspector(inspector);
    ASSERT_TRUE(target.ok()) << joined(target.error());
    EXPECT_EQ(target.value(), "127.0.0.1:9229/target-1");
}

}  // namespace
