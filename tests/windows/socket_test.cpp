/*
 * Runs the socket layer against real loopback connections and checks connects, timeouts, data
 * transfer, moves of a stream and name lookup. The fixture plays the far end in raw Winsock: a
 * test listens, connects through the layer, accepts if it needs the far end, and then passes bytes
 * between the two. System errors are compared as text, by the Windows error number at the end of
 * the chain's single link. The layer's count of open sockets is taken before a test and must be
 * the same after it, so a leak shows in the test that caused it.
 */
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// An IPv4 address takes the first four of the 16 bytes in ip; the assignment sets the rest to
// zero.
SocketAddress loopback_v4(std::uint16_t port) {
    SocketAddress address;
    address.ip = {127, 0, 0, 1};
    address.port = port;
    return address;
}

// True only for a chain of exactly one link with some text before the number, as in "refused (os
// error 10061)". A second link makes it false even when the code is right.
bool is_os_error(const ChainedError& error, int code) {
    return error.links.size() == 1 &&
           std::regex_match(error.links[0], std::regex("^.+ \\(os error " + std::to_string(code) + "\\)$"));
}

// The brackets keep the links apart in a failure message: links "a" and "b" print as "[a][b]", an
// empty chain as nothing.
std::string links_of(const ChainedError& error) {
    std::string out;
    for (const std::string& link : error.links) out += "[" + link + "]";
    return out;
}

// The peer side, in raw Winsock so that it does not depend on the layer under test.
class Win32Socket : public testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        sockets_before = open_socket_count();
    }

    void TearDown() override {
        if (listener != INVALID_SOCKET) closesocket(listener);
        if (peer != INVALID_SOCKET) closesocket(peer);
        // Every way out of every test closes what the layer opened.
        EXPECT_EQ(open_socket_count(), sockets_before);
        WSACleanup();
    }

    // Listens on 127.0.0.1 at a port the system picks; returns that port.
    std::uint16_t listen_on_loopback() {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        EXPECT_NE(listener, INVALID_SOCKET);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The backlog completes a connection before accept is called, so a test can connect first
        // and accept afterwards on one thread.
        EXPECT_EQ(listen(listener, 4), 0);
        // Port 0 left the choice to bind, so the real port is read back here, in network byte
        // order.
        int length = sizeof address;
        EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        return ntohs(address.sin_port);
    }

    // A loopback port that nothing listens on: bound, then released.
    std::uint16_t closed_port() {
        // This takes over the fixture's listener, so a test that still needs its own listener
        // cannot call it.
        const std::uint16_t port = listen_on_loopback();
        closesocket(listener);
        listener = INVALID_SOCKET;
        return port;
    }

    // Blocks until a connection is waiting, so connect first. A failed ASSERT leaves this helper,
    // not the test that called it.
    void accept_peer() {
        peer = accept(listener, nullptr, nullptr);
        ASSERT_NE(peer, INVALID_SOCKET);
    }

    std::int64_t sockets_before = 0;
    // INVALID_SOCKET means not opened, or already closed by the test; TearDown then leaves it
    // alone.
    SOCKET listener = INVALID_SOCKET;
    SOCKET peer = INVALID_SOCKET;
};

TEST_F(Win32Socket, ConnectToClosedPortIsRefused) {
    // The limit has to outlast the system's own repeated tries at a refused port, or the error
    // would be 10060, timed out, instead of 10061.
    Result<TcpStream> stream = connect_stream(loopback_v4(closed_port()), 3000ms);
    ASSERT_FALSE(stream.ok());
    EXPECT_TRUE(is_os_error(stream.error(), 10061)) << links_of(stream.error());
}

TEST_F(Win32Socket, ConnectToClosedIpv6PortIsRefused) {
    // A raw socket shows whether the system has IPv6 at all, before the layer is asked for it.
    SOCKET probe = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    if (probe == INVALID_SOCKET) GTEST_SKIP() << "no IPv6 here";
    closesocket(probe);

    SocketAddress address;
    address.is_ipv6 = true;
    address.ip[15] = 1;  // ::1
    address.port = closed_port();
    Result<TcpStream> stream = connect_stream(address, 3000ms);
    ASSERT_FALSE(stream.ok());
    // Refused, or no IPv6 loopback at all; either way the socket is closed (TearDown).
    EXPECT_TRUE(std::regex_match(stream.error().links.at(0), std::regex(R"(^.+ \(os error 100(61|49|51)\)$)")))
        << links_of(stream.error());
}

// A listener that never accepts, its queue full: the connect gets no answer
// at all, and gives up when its own time is over.
TEST_F(Win32Socket, ConnectWithoutAnswerTimesOut) {
    listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A queue of 1 instead of the helper's 4, so that few connections fill it.
    ASSERT_EQ(listen(listener, 1), 0);
    int length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<SOCKET> fillers;
    for (int i = 0; i < 64; ++i) {
        SOCKET filler = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        fillers.push_back(filler);
        // Non-blocking, so connect returns at once and select does the waiting: writable means the
        // filler got in, and 0 after 0.3 seconds means the queue takes no more.
        u_long yes = 1;
        ioctlsocket(filler, FIONBIO, &yes);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(filler, &writable);
        timeval wait{0, 300000};
        if (select(0, nullptr, &writable, nullptr, &wait) == 0) break;
    }
    Result<TcpStream> stream = connect_stream(loopback_v4(ntohs(address.sin_port)), 500ms);
    // The fillers hold the queue full until connect_stream has given up. They are closed before
    // the first ASSERT, which would leave the test without closing them.
    for (SOCKET filler : fillers) closesocket(filler);
    ASSERT_FALSE(stream.ok());
    EXPECT_TRUE(is_os_error(stream.error(), 10060)) << links_of(stream.error());
    // What a caller reports for a receive it cuts short reads as a receive that timed out.
    EXPECT_TRUE(is_os_error(receive_timed_out_error(), 10060)) << links_of(receive_timed_out_error());
}

TEST_F(Win32Socket, SilentPeerTimesOut) {
    const std::uint16_t port = listen_on_loopback();
    Result<TcpStream> stream = connect_stream(loopback_v4(port), 3000ms);
    ASSERT_TRUE(stream.ok()) << links_of(stream.error());
    // The listener is open as well, yet only one more is expected: raw sockets are not in the
    // layer's count.
    EXPECT_EQ(open_socket_count(), sockets_before + 1);
    accept_peer();

    ASSERT_TRUE(set_receive_timeout(stream.value(), 200ms).ok());
    std::array<char, 64> buffer;
    Result<std::size_t> received = receive_some(stream.value(), buffer);
    ASSERT_FALSE(received.ok());
    EXPECT_TRUE(is_os_error(received.error(), 10060)) << links_of(received.error());
}

TEST_F(Win32Socket, RequestAndReplyUntilEndOfStream) {
    const std::uint16_t port = listen_on_loopback();
    Result<TcpStream> stream = connect_stream(loopback_v4(port), 3000ms);
    ASSERT_TRUE(stream.ok()) << links_of(stream.error());
    accept_peer();

    const std::string request = "GET /json HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_TRUE(send_all(stream.value(), request).ok());
    std::string arrived(request.size(), '\0');
    int have = 0;
    // TCP may deliver the request in pieces, so recv goes on until its full length is there; an
    // early close or an error ends the test.
    while (have < static_cast<int>(arrived.size())) {
        const int got = recv(peer, arrived.data() + have, static_cast<int>(arrived.size()) - have, 0);
        ASSERT_GT(got, 0);
        have += got;
    }
    EXPECT_EQ(arrived, request);

    // A reply larger than one receive buffer, then the peer closes.
    std::string reply = "HTTP/1.0 200 OK\r\n\r\n" + std::string(100000, 'x');
    // The reading below is on this same thread, so the system has to buffer all 100019 bytes, 19
    // of header and 100000 of body, before any is read.
    ASSERT_EQ(send(peer, reply.data(), static_cast<int>(reply.size()), 0), static_cast<int>(reply.size()));
    // The request was read to its end above; closing with unread bytes would reset the connection
    // and could lose the reply.
    closesocket(peer);
    peer = INVALID_SOCKET;

    ASSERT_TRUE(set_receive_timeout(stream.value(), 3000ms).ok());
    std::string got;
    std::array<char, 4096> buffer;
    // At 4096 bytes a time this takes at least 25 receives, and then a count of 0 marks the end of
    // the stream.
    for (;;) {
        Result<std::size_t> received = receive_some(stream.value(), buffer);
        ASSERT_TRUE(received.ok()) << links_of(received.error());
        if (received.value() == 0) break;
        got.append(buffer.data(), received.value());
    }
    EXPECT_EQ(got, reply);
}

TEST_F(Win32Socket, ReceiveAfterLocalShutdownIsEndOfStream) {
    const std::uint16_t port = listen_on_loopback();
    Result<TcpStream> stream = connect_stream(loopback_v4(port), 3000ms);
    ASSERT_TRUE(stream.ok()) << links_of(stream.error());
    accept_peer();
    // Winsock's own answer to a receive after SD_RECEIVE is error 10058; the layer is expected to
    // turn it into a count of 0.
    ASSERT_EQ(shutdown(static_cast<SOCKET>(stream.value().handle), SD_RECEIVE), 0);

    std::array<char, 16> buffer;
    Result<std::size_t> received = receive_some(stream.value(), buffer);
    ASSERT_TRUE(received.ok()) << links_of(received.error());
    EXPECT_EQ(received.value(), 0u);
}

TEST_F(Win32Socket, MovingAStreamClosesOnlyOnce) {
    const std::uint16_t port = listen_on_loopback();
    {
        Result<TcpStream> first = connect_stream(loopback_v4(port), 3000ms);
        Result<TcpStream> second = connect_stream(loopback_v4(port), 3000ms);
        ASSERT_TRUE(first.ok() && second.ok());
        EXPECT_EQ(open_socket_count(), sockets_before + 2);

        TcpStream moved(std::move(first.value()));
        // A moved-from stream holds -1, so its destructor has no socket to close.
        EXPECT_EQ(first.value().handle, -1);
        moved = std::move(second.value());  // closes the first socket
        EXPECT_EQ(open_socket_count(), sockets_before + 1);
    }
    // Of the three streams destroyed at the end of the scope only moved still held a socket, so
    // the count falls by exactly one.
    EXPECT_EQ(open_socket_count(), sockets_before);
}

TEST_F(Win32Socket, ResolvesWithThePortInEveryAddress) {
    struct Case {
        const char* host;
        bool loopback_only;
    };
    const Case cases[] = {{"127.0.0.1", true}, {"localhost", true}, {"::1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        Result<std::vector<SocketAddress>> found = resolve_host(c.host, 9229);
        ASSERT_TRUE(found.ok()) << links_of(found.error());
        ASSERT_FALSE(found.value().empty());
        // A name may resolve to both families, so each address is checked by its own rule; for
        // IPv4 the whole 127 range is loopback.
        for (const SocketAddress& address : found.value()) {
            EXPECT_EQ(address.port, 9229);
            const std::array<std::uint8_t, 16> v6_loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
            if (address.is_ipv6) {
                EXPECT_EQ(address.ip, v6_loopback);
            } else {
                EXPECT_EQ(address.ip[0], 127);
            }
        }
    }
}

TEST_F(Win32Socket, ResolverFailureIsTheSystemsError) {
    // ".invalid" never resolves; the resolver's answer is a WSA code in the
    // 11001..11004 range (host not found, try again, no recovery, no data).
    Result<std::vector<SocketAddress>> found = resolve_host("no-such-host.invalid", 80);
    ASSERT_FALSE(found.ok());
    ASSERT_EQ(found.error().links.size(), 1u);
    EXPECT_TRUE(std::regex_match(found.error().links[0], std::regex(R"(^.+ \(os error 1100[1-4]\)$)")))
        << links_of(found.error());
}

TEST_F(Win32Socket, HostWithNulIsRefused) {
    // The length 10 carries the NUL and "host" along; without it the view would end at "local".
    // The expected text has no os error number, unlike a resolver failure.
    Result<std::vector<SocketAddress>> found = resolve_host(std::string_view("local\0host", 10), 80);
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(links_of(found.error()), "[host name contained an unexpected NUL byte]");
}

}  // namespace
