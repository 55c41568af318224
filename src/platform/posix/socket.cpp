#include "platform/socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/os_error.h"

namespace {

std::atomic<std::int64_t> open_sockets{0};

ChainedError last_os_error() { return error_from_platform("", os_error_text(errno)); }

}  // namespace

void close_socket_handle(std::intptr_t handle) {
    if (handle < 0) return;
    ::close(static_cast<int>(handle));
    open_sockets.fetch_sub(1, std::memory_order_relaxed);
}

namespace {

socklen_t to_sockaddr(const SocketAddress& address, sockaddr_storage& storage) {
    std::memset(&storage, 0, sizeof storage);
    if (address.is_ipv6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(address.port);
        v6->sin6_flowinfo = htonl(address.flowinfo);
        v6->sin6_scope_id = address.scope_id;
        std::memcpy(&v6->sin6_addr, address.ip.data(), 16);
        return sizeof(sockaddr_in6);
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(address.port);
    std::memcpy(&v4->sin_addr, address.ip.data(), 4);
    return sizeof(sockaddr_in);
}

}  // namespace


Result<std::vector<SocketAddress>> resolve_host(std::string_view host, std::uint16_t port) {
    std::string c_host(host);
    if (c_host.find('\0') != std::string::npos) {
        return error_from_platform("", "host name contained an unexpected NUL byte");
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = ::getaddrinfo(c_host.c_str(), nullptr, &hints, &found);
    if (status != 0) {
        if (status == EAI_SYSTEM) return last_os_error();
        return error_from_platform("", std::string(gai_strerror(status)) + " (os error " + std::to_string(status) + ")");
    }
    std::vector<SocketAddress> addresses;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        SocketAddress address;
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            std::memcpy(address.ip.data(), &v4->sin_addr, 4);
        } else if (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6)) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
            address.is_ipv6 = true;
            std::memcpy(address.ip.data(), &v6->sin6_addr, 16);
            address.scope_id = v6->sin6_scope_id;
            address.flowinfo = ntohl(v6->sin6_flowinfo);
        } else {
            continue;
        }
        address.port = port;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

namespace {

// Waits for a connect begun on a non-blocking socket: 0 once it is done, its
// error code otherwise (ETIMEDOUT when `timeout` passed first).
int finish_connect(int fd, std::chrono::milliseconds timeout) {
    const MonotonicTime ends = monotonic_now() + timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(ends - monotonic_now());
        pollfd watched{fd, POLLOUT, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (ready < 0 && errno != EINTR) return errno;
        if (ready > 0) break;
        if (ready == 0 && left.count() <= 0) return ETIMEDOUT;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

Result<void> set_timeout(TcpStream& stream, int option, std::chrono::milliseconds timeout) {
    const std::int64_t milliseconds = std::max<std::int64_t>(1, timeout.count());
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(milliseconds / 1000);
    tv.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    if (::setsockopt(static_cast<int>(stream.handle), SOL_SOCKET, option, &tv, sizeof tv) != 0) {
        return last_os_error();
    }
    return Ok{};
}

}  // namespace

Result<TcpStream> connect_stream(const SocketAddress& address, std::chrono::milliseconds timeout) {
    int fd = ::socket(address.is_ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return last_os_error();
    open_sockets.fetch_add(1, std::memory_order_relaxed);
    TcpStream stream(fd);
    sockaddr_storage storage;
    socklen_t length = to_sockaddr(address, storage);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&storage), length) != 0) {
        // Interrupted, the connect goes on by itself, as one in progress.
        if (errno != EINPROGRESS && errno != EINTR) return last_os_error();
        if (const int error = finish_connect(fd, timeout); error != 0) {
            return error_from_platform("", os_error_text(error));
        }
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return last_os_error();
    return stream;
}

Result<void> set_receive_timeout(TcpStream& stream, std::chrono::milliseconds timeout) {
    return set_timeout(stream, SO_RCVTIMEO, timeout);
}

Result<void> set_send_timeout(TcpStream& stream, std::chrono::milliseconds timeout) {
    return set_timeout(stream, SO_SNDTIMEO, timeout);
}

// What recv reports when SO_RCVTIMEO runs out.
ChainedError receive_timed_out_error() { return error_from_platform("", os_error_text(EAGAIN)); }

Result<void> send_all(TcpStream& stream, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a peer that went away is an error value, not SIGPIPE.
        ssize_t sent = ::send(static_cast<int>(stream.handle), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return last_os_error();
        }
        if (sent == 0) return error_from_platform("", "failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return Ok{};
}

Result<std::size_t> receive_some(TcpStream& stream, std::span<char> into) {
    while (true) {
        ssize_t received = ::recv(static_cast<int>(stream.handle), into.data(), into.size(), 0);
        if (received >= 0) return static_cast<std::size_t>(received);
        if (errno == EINTR) continue;
        return last_os_error();
    }
}

std::int64_t open_socket_count() { return open_sockets.load(std::memory_order_relaxed); }
