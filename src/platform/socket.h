// Blocking TCP streams with time-outs, and name resolution. Every failure is
// a ChainedError holding the system's "{} (os error {})" text (or a resolver
// text).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/socket_address.h"

// Closes a socket opened by this layer (-1: nothing to close).
void close_socket_handle(std::intptr_t handle);

// Owns one socket; closes it when destroyed, so every way out of an attempt
// closes it. Movable, not copyable.
struct TcpStream {
    std::intptr_t handle = -1;  // -1: none

    TcpStream() = default;
    explicit TcpStream(std::intptr_t h) : handle(h) {}
    TcpStream(TcpStream&& other) noexcept : handle(other.handle) { other.handle = -1; }
    TcpStream& operator=(TcpStream&& other) noexcept {
        if (this != &other) {
            close_socket_handle(handle);
            handle = other.handle;
            other.handle = -1;
        }
        return *this;
    }
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;
    ~TcpStream() { close_socket_handle(handle); }
};

// getaddrinfo with no service, no family, stream sockets; the port is put into
// every IPv4 and IPv6 address found, others are skipped. `host` must not hold NUL.
Result<std::vector<SocketAddress>> resolve_host(std::string_view host, std::uint16_t port);

// A socket of the address's family, connected within `timeout` (a peer that
// never answers, or whose accept queue is full, gives the system's connect
// time-out error then), and blocking from then on.
Result<TcpStream> connect_stream(const SocketAddress& address, std::chrono::milliseconds timeout);

// How long each later receive, or send, may wait before it fails with the
// system's time-out error. At least 1 ms: the systems read 0 as no limit.
Result<void> set_receive_timeout(TcpStream& stream, std::chrono::milliseconds timeout);
Result<void> set_send_timeout(TcpStream& stream, std::chrono::milliseconds timeout);

// The error a receive fails with when it waited too long, for a wait that a
// caller cuts short itself.
ChainedError receive_timed_out_error();

Result<void> send_all(TcpStream& stream, std::string_view bytes);

// 0 means end of stream (also when the system reports the connection shut down).
Result<std::size_t> receive_some(TcpStream& stream, std::span<char> into);

// How many sockets this process has open through this layer (for tests that
// check every way out of an attempt closes its socket).
std::int64_t open_socket_count();
