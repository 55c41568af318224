#include "platform/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "platform/os_error.h"
#include "platform/win32/wide_text.h"

namespace {

std::atomic<std::int64_t> open_sockets{0};

// Winsock must be started before the first socket call; once per process is
// enough and it is never stopped (the process's end releases it).
void start_winsock() {
    static std::once_flag started;
    std::call_once(started, [] {
        WSADATA data;
        // A failure shows up as WSANOTINITIALISED in the first socket call,
        // which reports it like any other socket error.
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}

ChainedError socket_error(int code) { return error_from_platform("", os_error_text(code)); }

ChainedError last_error() { return socket_error(WSAGetLastError()); }

SOCKET socket_of(const TcpStream& stream) { return static_cast<SOCKET>(stream.handle); }

}  // namespace

void close_socket_handle(std::intptr_t handle) {
    if (handle == -1) return;
    closesocket(static_cast<SOCKET>(handle));
    open_sockets.fetch_sub(1, std::memory_order_relaxed);
}

namespace {

// A socket that child processes do not inherit. Windows before 7 SP1 refuses
// the flag, so fall back to clearing inheritance after creation.
SOCKET open_socket(int family) {
    const DWORD flags = WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT;
    SOCKET handle = WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, flags);
    if (handle == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
        handle = WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED);
        if (handle != INVALID_SOCKET) {
            SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
        }
    }
    return handle;
}

struct NativeAddress {
    sockaddr_storage storage{};
    int length = 0;
};

NativeAddress native_address(const SocketAddress& address) {
    NativeAddress native;
    if (address.is_ipv6) {
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(address.port);
        std::memcpy(&v6.sin6_addr, address.ip.data(), 16);
        v6.sin6_scope_id = address.scope_id;
        v6.sin6_flowinfo = htonl(address.flowinfo);
        std::memcpy(&native.storage, &v6, sizeof v6);
        native.length = sizeof v6;
    } else {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        v4.sin_port = htons(address.port);
        std::memcpy(&v4.sin_addr, address.ip.data(), 4);
        std::memcpy(&native.storage, &v4, sizeof v4);
        native.length = sizeof v4;
    }
    return native;
}

std::optional<SocketAddress> socket_address_from(const sockaddr* native, std::uint16_t port) {
    SocketAddress address;
    address.port = port;
    if (native->sa_family == AF_INET) {
        sockaddr_in v4;
        std::memcpy(&v4, native, sizeof v4);
        std::memcpy(address.ip.data(), &v4.sin_addr, 4);
        return address;
    }
    if (native->sa_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, native, sizeof v6);
        address.is_ipv6 = true;
        std::memcpy(address.ip.data(), &v6.sin6_addr, 16);
        address.scope_id = v6.sin6_scope_id;
        address.flowinfo = ntohl(v6.sin6_flowinfo);
        return address;
    }
    return std::nullopt;
}

}  // namespace


Result<std::vector<SocketAddress>> resolve_host(std::string_view host, std::uint16_t port) {
    start_winsock();
    if (host.find('\0') != std::string_view::npos) {
        return error_from_platform("", "host name contained an unexpected NUL byte");
    }
    // The wide form of getaddrinfo, so that a non-ASCII host name reaches the
    // resolver as typed rather than through the ANSI code page. No host can
    // have a name that is not text.
    std::optional<std::wstring> wide_host = utf16_from_utf8(host);
    if (!wide_host) return socket_error(WSAHOST_NOT_FOUND);

    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* found = nullptr;
    const int status = GetAddrInfoW(wide_host->c_str(), nullptr, &hints, &found);
    if (status != 0) return socket_error(status);

    std::vector<SocketAddress> addresses;
    for (const ADDRINFOW* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_addr == nullptr) continue;
        if (std::optional<SocketAddress> address = socket_address_from(entry->ai_addr, port)) {
            addresses.push_back(*address);
        }
    }
    FreeAddrInfoW(found);
    return addresses;
}

namespace {

// Waits for a connect begun on a non-blocking socket: 0 once it is done, its
// error code otherwise (WSAETIMEDOUT when `timeout` passed first).
int finish_connect(SOCKET handle, std::chrono::milliseconds timeout) {
    const auto ends = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::max<std::int64_t>(
            0, std::chrono::ceil<std::chrono::milliseconds>(ends - std::chrono::steady_clock::now()).count());
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(handle, &writable);
        FD_SET(handle, &failed);
        timeval wait{static_cast<long>(left / 1000), static_cast<long>((left % 1000) * 1000)};
        const int ready = select(0, nullptr, &writable, &failed, &wait);
        if (ready == SOCKET_ERROR) return WSAGetLastError();
        if (ready > 0) {
            // A failed connect is reported in the exception set, its code in SO_ERROR.
            if (!FD_ISSET(handle, &failed)) return 0;
            int error = 0;
            int length = sizeof error;
            if (getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == SOCKET_ERROR) {
                return WSAGetLastError();
            }
            return error != 0 ? error : WSAECONNREFUSED;
        }
        if (left == 0) return WSAETIMEDOUT;
    }
}

Result<void> set_timeout(TcpStream& stream, int option, std::chrono::milliseconds timeout) {
    // Winsock reads 0 as "wait for ever"; the shortest real wait is 1 ms.
    const DWORD milliseconds = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(
        timeout.count(), 1, static_cast<std::chrono::milliseconds::rep>(MAXDWORD - 1)));
    if (setsockopt(socket_of(stream), SOL_SOCKET, option, reinterpret_cast<const char*>(&milliseconds),
                   sizeof milliseconds) == SOCKET_ERROR) {
        return last_error();
    }
    return Ok{};
}

}  // namespace

Result<TcpStream> connect_stream(const SocketAddress& address, std::chrono::milliseconds timeout) {
    start_winsock();
    const SOCKET handle = open_socket(address.is_ipv6 ? AF_INET6 : AF_INET);
    if (handle == INVALID_SOCKET) return last_error();
    open_sockets.fetch_add(1, std::memory_order_relaxed);
    TcpStream stream(static_cast<std::intptr_t>(handle));

    u_long non_blocking = 1;
    if (ioctlsocket(handle, FIONBIO, &non_blocking) == SOCKET_ERROR) return last_error();
    const NativeAddress native = native_address(address);
    if (connect(handle, reinterpret_cast<const sockaddr*>(&native.storage), native.length) == SOCKET_ERROR) {
        // Taken before the stream's destructor closes the socket, which may
        // overwrite the thread's last error.
        const int code = WSAGetLastError();
        if (code != WSAEWOULDBLOCK) return socket_error(code);
        if (const int error = finish_connect(handle, timeout); error != 0) return socket_error(error);
    }
    non_blocking = 0;
    if (ioctlsocket(handle, FIONBIO, &non_blocking) == SOCKET_ERROR) return last_error();
    return stream;
}

Result<void> set_receive_timeout(TcpStream& stream, std::chrono::milliseconds timeout) {
    return set_timeout(stream, SO_RCVTIMEO, timeout);
}

Result<void> set_send_timeout(TcpStream& stream, std::chrono::milliseconds timeout) {
    return set_timeout(stream, SO_SNDTIMEO, timeout);
}

// What recv reports when SO_RCVTIMEO runs out.
ChainedError receive_timed_out_error() { return socket_error(WSAETIMEDOUT); }

Result<void> send_all(TcpStream& stream, std::string_view bytes) {
    while (!bytes.empty()) {
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
        const int sent = send(socket_of(stream), bytes.data(), chunk, 0);
        if (sent == SOCKET_ERROR) return last_error();
        if (sent == 0) return error_from_platform("", "failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return Ok{};
}

Result<std::size_t> receive_some(TcpStream& stream, std::span<char> into) {
    const int capacity = static_cast<int>(std::min<std::size_t>(into.size(), INT_MAX));
    const int received = recv(socket_of(stream), into.data(), capacity, 0);
    if (received != SOCKET_ERROR) return static_cast<std::size_t>(received);
    const int code = WSAGetLastError();
    // The peer (or we) shut the connection down: as good as end of stream.
    if (code == WSAESHUTDOWN) return std::size_t{0};
    return socket_error(code);
}

std::int64_t open_socket_count() { return open_sockets.load(std::memory_order_relaxed); }
