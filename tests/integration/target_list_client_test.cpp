// The discovery client against a fake inspector over real loopback TCP.
#include <gtest/gtest.h>

#include <array>
#include <regex>

#include "discovery/address_connect.h"
#include "discovery/target_list_client.h"
#include "discovery/target_selection.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "support/fake_inspector.h"

namespace {

using namespace std::chrono_literals;

#ifdef _WIN32
constexpr const char* refused_code = "10061";
// A receive and a connect that run out of time share this number (WSAETIMEDOUT) on Windows, so the
// two time-out constants agree here and differ only on Linux.
constexpr const char* timed_out_code = "10060";
constexpr const char* connect_timed_out_code = "10060";
#else
constexpr const char* refused_code = "111";
// On Linux a receive that hits its socket time-out fails with EAGAIN (11), while ETIMEDOUT (110)
// belongs to a connect without an answer. The number thus tells in which phase the time ran out.
constexpr const char* timed_out_code = "11";
constexpr const char* connect_timed_out_code = "110";
#endif

// Short timing so that retries and time-outs do not take seconds.
const FetchTiming quick{300ms, 20ms, 300ms};

// One attempt as print mode makes its first: 3 s per receive, 8 s in all.
Result<std::string> one_attempt(std::string_view address) {
    return try_fetch_target_list(address, "/json", 3000ms, monotonic_now() + 8000ms);
}

std::string address_of(const FakeInspector& inspector) { return "127.0.0.1:" + std::to_string(inspector.port); }

// `code` goes into the pattern unescaped, so a caller may pass a number such as 111 or a pattern
// such as -?[0-9]+. regex_match must cover the whole text: some message has to stand before the
// code and nothing may follow the closing bracket.
bool is_os_error(const std::string& text, const std::string& code) {
    return std::regex_match(text, std::regex(".+ \\(os error " + code + "\\)"));
}

// The brackets keep the borders between links visible: two links a and b give [a][b], a single
// link gives [a b].
std::string joined(const ChainedError& error) {
    std::string text;
    for (const std::string& link : error.links) text += "[" + link + "]";
    return text;
}

TEST(TargetListClient, ReplyKinds) {
    // A row with `body` set expects success with exactly that text; one with `error` or `os_code`
    // set expects failure. With all three null, as in the 300000-byte row, the fetch must succeed
    // but the loop does not compare its body.
    struct Case {
        const char* name;
        FakeBehaviour behaviour;
        std::string reply;
        const char* body;   // null: refused with `error`
        const char* error;  // the only link; null with `os_code` set
        const char* os_code;
    };
    // Without Content-Length the body ends where the peer closes, so a peer that stays silent
    // causes a time-out. With a length it ends at the length or the close, whichever comes first:
    // of [1]xyz with length 3, [1] is kept, and with length 100 the three bytes that came are
    // taken.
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
        // The list must be copied before the stop, which drops the state it lives in.
        std::vector<std::string> requests = fake_inspector_requests(inspector);
        // The stop comes before the ASSERT lines because a failed ASSERT leaves the test function
        // at once. The server thread would then still be joinable when its state is destroyed, and
        // destroying a joinable std::thread ends the whole program.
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
        // Once connected, a failure is a single link; the "connect to inspector at" context
        // belongs to failures before that, as ConnectFailuresCarryContext checks.
        ASSERT_EQ(body.error().links.size(), 1u) << c.name << ": " << joined(body.error());
        if (c.error) {
            EXPECT_EQ(body.error().links[0], c.error) << c.name;
        } else {
            EXPECT_TRUE(is_os_error(body.error().links[0], c.os_code)) << c.name << ": " << body.error().links[0];
        }
        // A peer that lingers can use up the 300 ms in a single attempt, so a second request is
        // not demanded there. A reply that is refused as soon as it has ended leaves time for
        // another.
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

// Megabytes of head without its end are refused once more than a head may
// hold has come; looking for the end costs each byte once (reply_scan_bench
// shows the figures).
TEST(TargetListClient, HeadWithoutEndMegabytesLong) {
    std::int64_t sockets_before = open_socket_count();
    // The CRLF after the status line is the only one, so the blank line that ends a head is
    // missing from the whole reply (6 << 20 is 6291456 bytes of x).
    FakeInspector inspector =
        start_fake_inspector(FakeBehaviour::reply_and_close, "HTTP/1.0 200 OK\r\n" + std::string(6 << 20, 'x'));
    Result<std::string> body = one_attempt(address_of(inspector));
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
        Result<std::string> body = one_attempt(address);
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
    Result<std::string> body = one_attempt(address);
    std::vector<std::string> requests = fake_inspector_requests(inspector);
    stop_fake_inspector(inspector);
    ASSERT_TRUE(body.ok()) << joined(body.error());
    EXPECT_EQ(body.value(), "[1]");
    // An attempt at ::1 that fails does not reach the fake, so one request is recorded even when
    // the IPv4 address was the second to be tried.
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
    // The three texts without a colon are no address at all, while a port that is empty or above
    // 65535 gets an error of its own. The .invalid domain is reserved and does not resolve, but
    // the resolver's number for that varies between systems, so that row accepts any.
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
        Result<std::string> body = one_attempt(c.address);
        ASSERT_FALSE(body.ok()) << c.address;
        // A failure to connect has two links: what was tried, then why it failed. The first quotes
        // the address as given, even when it is empty and the text ends in a space.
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
    // This address can never connect, yet it is tried again like any other failure. Giving up
    // early on an error that looks permanent would break the check on the waiting time below.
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
    // Attempts in the first 400 ms are refused, as the port is released until the server binds it
    // again. They leave no entry among the requests, so only the successful attempt is counted
    // below.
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
    // Both replies are final: one is no JSON at all, the other a list with an entry but no
    // webSocketDebuggerUrl. The second message quotes the body as it came, line breaks included.
    const Case cases[] = {
        {"empty body", "HTTP/1.0 200 OK\r\n\r\n",
         {"inspector /json was not valid JSON", "EOF while parsing a value at line 1 column 0"}},
        {"no usable target", "HTTP/1.0 200 OK\r\n\r\n[\n{\"id\":\"1\"}]\n",
         {"no webSocketDebuggerUrl in inspector /json: [\n{\"id\":\"1\"}]\n"}},
    };
    for (const Case& c : cases) {
        FakeInspector inspector = start_fake_inspector(FakeBehaviour::reply_and_close, c.reply);
        std::string address = address_of(inspector);
        Result<WsTarget> target = discover_ws_target(address);
        std::vector<std::string> requests = fake_inspector_requests(inspector);
        stop_fake_inspector(inspector);
        ASSERT_FALSE(target.ok()) << c.name;
        // The outermost link names the address, and the causes from the table follow. The empty
        // body gives three links and the unusable list two; comparing the whole vector also
        // catches a context that was added twice.
        std::vector<std::string> expected = {"failed to read inspector targets from http://" + address + "/json"};
        expected.insert(expected.end(), c.causes.begin(), c.causes.end());
        EXPECT_EQ(target.error().links, expected) << c.name;
        EXPECT_EQ(requests.size(), 1u) << c.name << ": an unusable list is not fetched again";
    }
    FakeInspector inspector = start_fake_inspector(
        FakeBehaviour::reply_and_close,
        "HTTP/1.1 200 OK\r\n\r\n[{\"webSocketDebuggerUrl\":\"ws://127.0.0.1:9229/target-1\"}]");
    Result<WsTarget> target = discover_ws_target(address_of(inspector));
    stop_fake_inspector(inspector);
    ASSERT_TRUE(target.ok()) << joined(target.error());
    EXPECT_EQ(target.value(), (WsTarget{"127.0.0.1:9229/target-1", false}));
}

// An empty list is an inspector between listening and registering its
// target: fetched again until the deadline, then reported as it was.
TEST(DiscoverWsTarget, EmptyListFetchedAgainUntilDeadline) {
    struct Case {
        const char* name;
        TargetFilter filter;
        const char* error;  // the text before the body
    };
    const Case cases[] = {
        {"first target", std::nullopt, "no webSocketDebuggerUrl in inspector /json: "},
        {"--target", std::string("w1"), "no target matching \"w1\" in inspector /json: "},
    };
    for (const Case& c : cases) {
        // The line break between the brackets means the body is not simply the text [], so
        // emptiness has to come from the parsed list. The expected error quotes this body
        // unchanged.
        FakeInspector inspector = start_fake_inspector(FakeBehaviour::reply_and_close, "HTTP/1.0 200 OK\r\n\r\n[\n]\n");
        std::string address = address_of(inspector);
        const MonotonicTime start = monotonic_now();
        Result<WsTarget> target = discover_ws_target(address, c.filter, quick);
        const auto waited = monotonic_now() - start;
        std::vector<std::string> requests = fake_inspector_requests(inspector);
        stop_fake_inspector(inspector);
        ASSERT_FALSE(target.ok()) << c.name;
        EXPECT_EQ(target.error().links, (std::vector<std::string>{
                                            "failed to read inspector targets from http://" + address + "/json",
                                            c.error + std::string("[\n]\n")}))
            << c.name;
        // Both checks are needed: a long wait alone could be one slow attempt, and two requests
        // alone could still mean giving up too soon.
        EXPECT_GT(requests.size(), 1u) << c.name << ": an empty list is fetched again";
        EXPECT_GE(waited, quick.deadline) << c.name << ": reported before the deadline";
    }
}

// A peer that sends its reply a byte now and then, each well within the
// receive timeout, holds no attempt past the attempt's end: print mode must
// report, and a --follow poll end, whatever the peer does.
TEST(TargetListClient, TricklingPeerCannotHoldAnAttempt) {
    // 31 bytes, one every 100 ms: complete after about 3 s.
    const std::string reply = "HTTP/1.0 200 OK\r\n\r\n[\"trickled\"]";
    struct Case {
        const char* name;
        bool whole_fetch;  // fetch_target_list with its retries, or one attempt
    };
    // A byte arrives about every 100 ms, so no single receive waits long enough to time out by
    // itself. Only a limit on the attempt as a whole can end it, be it the 1 s given directly or
    // the 300 ms of the fetch.
    for (const Case& c : {Case{"one attempt of 1 s", false}, Case{"a fetch of 300 ms and its retries", true}}) {
        FakeInspector inspector = start_fake_inspector(FakeBehaviour::trickle, reply);
        std::int64_t sockets_before = open_socket_count();
        Result<std::string> body = c.whole_fetch ? fetch_target_list(address_of(inspector), quick)
                                                 : try_fetch_target_list(address_of(inspector), "/json", 1000ms,
                                                                         monotonic_now() + 1000ms);
        EXPECT_EQ(open_socket_count(), sockets_before) << c.name;
        stop_fake_inspector(inspector);
        ASSERT_FALSE(body.ok()) << c.name << ": the whole reply was waited for";
        ASSERT_EQ(body.error().links.size(), 1u) << c.name << ": " << joined(body.error());
        // After 1 s about ten bytes have come, fewer than the 19 of the head, so there is no body
        // to return. The cut-off must be reported with the code of a receive time-out, not as a
        // malformed reply.
        EXPECT_TRUE(is_os_error(body.error().links[0], timed_out_code)) << c.name << ": " << body.error().links[0];
    }
}

SocketAddress loopback(std::uint16_t port) {
    SocketAddress address;
    address.ip = {127, 0, 0, 1};
    address.port = port;
    return address;
}

// A silent address (a listener whose accept queue is full: its SYNs are
// dropped) ends the attempt with the connect time-out within the attempt's
// time, and does not keep a name's later, live address from being tried.
TEST(TargetListClient, SilentAddress) {
    SilentListener silent = start_silent_listener();
    FakeInspector live = start_fake_inspector(FakeBehaviour::reply_and_close, "HTTP/1.0 200 OK\r\n\r\n[\"live\"]");
    std::int64_t sockets_before = open_socket_count();

    const std::string silent_text = "127.0.0.1:" + std::to_string(silent.port);
    // The receive time-out of 3 s is longer than the attempt's 1 s, so the attempt's end has to
    // stop the connect. Left to itself, the system would go on resending the SYN well beyond that.
    Result<std::string> body = try_fetch_target_list(silent_text, "/json", 3000ms, monotonic_now() + 1000ms);
    ASSERT_FALSE(body.ok());
    ASSERT_EQ(body.error().links.size(), 2u) << joined(body.error());
    EXPECT_EQ(body.error().links[0], "connect to inspector at " + silent_text);
    EXPECT_TRUE(is_os_error(body.error().links[1], connect_timed_out_code)) << body.error().links[1];

    // As a name that resolves to both would give them: the silent one first.
    const std::vector<SocketAddress> silent_then_live = {loopback(silent.port), loopback(live.port)};
    {
        // The silent address may use only part of the 8 s, or nothing would be left for the live
        // one. The surrounding block ends the stream's life before the sockets are counted again.
        Result<TcpStream> stream = connect_any_address(silent_then_live, monotonic_now() + 8000ms);
        ASSERT_TRUE(stream.ok()) << joined(stream.error());
        // The blank line matters: the fake answers only after reading one, and its receive has no
        // time-out.
        ASSERT_TRUE(send_all(stream.value(), "GET /json HTTP/1.0\r\n\r\n").ok());
        std::array<char, 256> received{};
        std::string reply;
        // TCP may split the reply anywhere, so pieces are gathered until 0 bytes mark the peer's
        // close. An error ends the loop too, and a reply cut short by it fails the comparison
        // below.
        for (Result<std::size_t> n = receive_some(stream.value(), received); n.ok() && n.value() > 0;
             n = receive_some(stream.value(), received)) {
            reply.append(received.data(), n.value());
        }
        EXPECT_EQ(reply, "HTTP/1.0 200 OK\r\n\r\n[\"live\"]");
    }

    // None answers: the last one's error.
    const std::vector<SocketAddress> silent_twice = {loopback(silent.port), loopback(silent.port)};
    Result<TcpStream> none = connect_any_address(silent_twice, monotonic_now() + 600ms);
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(is_os_error(none.error().links.back(), connect_timed_out_code)) << joined(none.error());
    // With an empty list nothing is tried, so there is no last error to pass on and the message is
    // a fixed one.
    EXPECT_EQ(connect_any_address({}, monotonic_now() + 600ms).error().links,
              std::vector<std::string>{"could not resolve to any addresses"});

    stop_fake_inspector(live);
    stop_silent_listener(silent);
    EXPECT_EQ(open_socket_count(), sockets_before);
}

// A body past 16 MiB is refused as soon as it is known to be, without reading
// the rest or waiting for the peer to close; one at the limit is taken whole.
TEST(TargetListClient, BodySizeLimit) {
    constexpr std::size_t mib16 = 16 * 1024 * 1024;
    struct Case {
        const char* name;
        FakeBehaviour behaviour;
        std::size_t body_size;
        std::string declared;  // a Content-Length line, or nothing
        const char* error;     // null: accepted whole
    };
    // 16777216 bytes are accepted and 16777217 refused. In the rows that linger the peer does not
    // close, so the verdict has to come from the declared length or from the bytes counted so far;
    // waiting for the close would end in a time-out instead.
    const Case cases[] = {
        {"at the limit", FakeBehaviour::reply_and_close, mib16, "", nullptr},
        {"at the limit, declared", FakeBehaviour::reply_and_linger, mib16,
         "Content-Length: " + std::to_string(mib16) + "\r\n", nullptr},
        {"past the limit", FakeBehaviour::reply_and_close, mib16 + 1, "", "inspector reply body larger than 16 MiB"},
        {"past the limit, peer stays silent", FakeBehaviour::reply_and_linger, mib16 + 4096, "",
         "inspector reply body larger than 16 MiB"},
        {"past the limit, declared", FakeBehaviour::reply_and_linger, mib16 + 1,
         "Content-Length: " + std::to_string(mib16 + 1) + "\r\n", "inspector reply body larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        // A declared line brings its own CRLF, and the one after it makes the blank line. With
        // `declared` empty the two CRLFs meet and end the head straight after the status line.
        FakeInspector inspector = start_fake_inspector(
            c.behaviour, "HTTP/1.0 200 OK\r\n" + c.declared + "\r\n" + std::string(c.body_size, '0'));
        Result<std::string> body = one_attempt(address_of(inspector));
        // After a refusal the server may still be inside its send of 16 MiB. The client's close
        // makes that send fail, so the join in the stop can return.
        stop_fake_inspector(inspector);
        if (c.error) {
            ASSERT_FALSE(body.ok()) << c.name;
            EXPECT_EQ(body.error().links, std::vector<std::string>{c.error}) << c.name;
        } else {
            ASSERT_TRUE(body.ok()) << c.name << ": " << joined(body.error());
            EXPECT_EQ(body.value().size(), c.body_size) << c.name;
        }
    }
}

}  // namespace
