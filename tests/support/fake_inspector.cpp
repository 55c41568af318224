#include "support/fake_inspector.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using NativeSocket = SOCKET;
constexpr NativeSocket no_socket = INVALID_SOCKET;
static void close_native(NativeSocket s) { closesocket(s); }
static void ensure_sockets() {
    static bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using NativeSocket = int;
constexpr NativeSocket no_socket = -1;
static void close_native(NativeSocket s) { ::close(s); }
static void ensure_sockets() {}
#endif

struct FakeInspectorState {
    std::mutex mutex;
    std::vector<std::string> requests;
    std::vector<NativeSocket> lingering;
    std::atomic<bool> stopping{false};
    NativeSocket listener = no_socket;
    std::thread thread;
};

namespace {

NativeSocket bind_loopback(std::uint16_t port) {
    ensure_sockets();
    NativeSocket s = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close_native(s);
        return no_socket;
    }
    return s;
}

std::uint16_t port_of(NativeSocket s) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Waits up to 50 ms for a connection so that stop can interrupt the loop.
bool wait_readable(NativeSocket s) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval timeout{0, 50000};
    return ::select(static_cast<int>(s + 1), &set, nullptr, nullptr, &timeout) > 0;
}

// Reads up to the end of the request head (the client sends no body).
std::string read_request(NativeSocket client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        int n = static_cast<int>(::recv(client, buffer, sizeof buffer, 0));
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    return request;
}

void serve(FakeInspectorState* state, FakeBehaviour behaviour, std::string reply, std::uint16_t port,
           std::chrono::milliseconds start_delay) {
    if (start_delay.count() > 0) {
        std::this_thread::sleep_for(start_delay);
        NativeSocket listener = bind_loopback(port);
        ::listen(listener, 16);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->listener = listener;
    }
    while (!state->stopping) {
        NativeSocket listener;
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            listener = state->listener;
        }
        if (!wait_readable(listener)) continue;
        NativeSocket client = ::accept(listener, nullptr, nullptr);
        if (client == no_socket) continue;
        // The request is read first: closing on unread data would reset the
        // connection instead of ending the stream.
        std::string request = read_request(client);
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->requests.push_back(request);
        }
        if (behaviour == FakeBehaviour::close_at_once) {
            close_native(client);
            continue;
        }
        ::send(client, reply.data(), static_cast<int>(reply.size()), 0);
        if (behaviour == FakeBehaviour::reply_and_linger) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->lingering.push_back(client);
        } else {
            close_native(client);
        }
    }
}

}  // namespace

FakeInspector start_fake_inspector(FakeBehaviour behaviour, std::string reply, std::chrono::milliseconds start_delay) {
    auto state = std::make_shared<FakeInspectorState>();
    NativeSocket listener = bind_loopback(0);
    std::uint16_t port = port_of(listener);
    if (start_delay.count() > 0) {
        close_native(listener);  // refused until the server binds again
    } else {
        ::listen(listener, 16);
        state->listener = listener;
    }
    state->thread = std::thread(serve, state.get(), behaviour, std::move(reply), port, start_delay);
    return FakeInspector{state, port};
}

void stop_fake_inspector(FakeInspector& inspector) {
    if (!inspector.state) return;
    inspector.state->stopping = true;
    if (inspector.state->thread.joinable()) inspector.state->thread.join();
    if (inspector.state->listener != no_socket) close_native(inspector.state->listener);
    for (NativeSocket s : inspector.state->lingering) close_native(s);
    inspector.state.reset();
}

std::vector<std::string> fake_inspector_requests(const FakeInspector& inspector) {
    std::lock_guard<std::mutex> lock(inspector.state->mutex);
    return inspector.state->requests;
}

std::uint16_t unused_loopback_port() {
    NativeSocket s = bind_loopback(0);
    std::uint16_t port = port_of(s);
    close_native(s);
    return port;
}
