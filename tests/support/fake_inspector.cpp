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
static void set_non_blocking(NativeSocket s) {
    u_long yes = 1;
    ioctlsocket(s, FIONBIO, &yes);
}
constexpr int send_flags = 0;
// Winsock takes this option as a DWORD of milliseconds (5 becomes 5000), where POSIX takes a
// timeval.
static void set_send_timeout(NativeSocket s, int seconds) {
    const DWORD milliseconds = static_cast<DWORD>(seconds) * 1000;
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
}
static void ensure_sockets() {
    // A function-local static is initialised once even when threads race for it, which matters
    // because the server thread also gets here when it binds after a delay.
    static bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
using NativeSocket = int;
constexpr NativeSocket no_socket = -1;
static void close_native(NativeSocket s) { ::close(s); }
static void ensure_sockets() {}
static void set_non_blocking(NativeSocket s) { ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK); }
// A client that stops reading and closes must not end the test by SIGPIPE.
constexpr int send_flags = MSG_NOSIGNAL;
static void set_send_timeout(NativeSocket s, int seconds) {
    timeval timeout{seconds, 0};
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}
#endif

// While the thread runs, the mutex guards `requests`, `lingering` and `listener`; `stopping` is
// atomic and read without it. Before the thread starts and after it is joined, the fields are used
// without the lock.
struct FakeInspectorState {
    std::mutex mutex;
    std::vector<std::string> requests;
    std::vector<NativeSocket> lingering;
    std::atomic<bool> stopping{false};
    NativeSocket listener = no_socket;
    std::thread thread;
};

namespace {

// Port 0 lets the system choose a free one. The socket comes back bound but not listening, so
// connects are refused until the caller calls listen; a failed bind closes it and gives no_socket.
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
    // The search covers all the text so far, so a blank line split between two receives is still
    // found. If the client closes early, the part that came is returned and recorded.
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
        // A client that stops reading (a reply past its limits) must not
        // hold the server in a send for ever.
        set_send_timeout(client, 5);
        // The request is read first: closing on unread data would reset the
        // connection instead of ending the stream.
        std::string request = read_request(client);
        {
            // Recorded before any reply goes out, so a test that has its reply already finds the
            // request in the list.
            std::lock_guard<std::mutex> lock(state->mutex);
            state->requests.push_back(request);
        }
        if (behaviour == FakeBehaviour::close_at_once) {
            close_native(client);
            continue;
        }
        if (behaviour == FakeBehaviour::trickle) {
            // The flag is checked before each byte, so a stop need not wait for the rest of the
            // reply.
            for (std::size_t i = 0; i < reply.size() && !state->stopping; ++i) {
                if (::send(client, reply.data() + i, 1, send_flags) != 1) break;
                std::this_thread::sleep_for(std::chrono::milliseconds{100});
            }
            close_native(client);
            continue;
        }
        ::send(client, reply.data(), static_cast<int>(reply.size()), send_flags);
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
    // The port is read while the socket is still open; with a delay, the thread later binds this
    // same number.
    std::uint16_t port = port_of(listener);
    if (start_delay.count() > 0) {
        close_native(listener);  // refused until the server binds again
    } else {
        ::listen(listener, 16);
        state->listener = listener;
    }
    // The thread gets a bare pointer and does not keep the state alive. That holds only because
    // the stop joins it before giving up the handle's reference.
    state->thread = std::thread(serve, state.get(), behaviour, std::move(reply), port, start_delay);
    return FakeInspector{state, port};
}

void stop_fake_inspector(FakeInspector& inspector) {
    if (!inspector.state) return;
    inspector.state->stopping = true;
    // The join comes before the closing: until then the thread may be waiting on the listener or
    // adding to `lingering`. A second stop returns early, since the state is gone.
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

struct SilentListenerState {
    NativeSocket listener = no_socket;
    std::vector<NativeSocket> fillers;
};

namespace {

// Starts a connect to `port` and answers whether it completed within 300 ms.
bool connects_soon(NativeSocket s, std::uint16_t port) {
    set_non_blocking(s);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval timeout{0, 300000};
    return ::select(static_cast<int>(s + 1), nullptr, &set, nullptr, &timeout) > 0;
}

}  // namespace

SilentListener start_silent_listener() {
    auto state = std::make_shared<SilentListenerState>();
    state->listener = bind_loopback(0);
    ::listen(state->listener, 1);
    const std::uint16_t port = port_of(state->listener);
    // Connections the listener never accepts, until one gets no answer: the
    // queue is full from then on.
    for (int i = 0; i < 64; ++i) {
        NativeSocket filler = ::socket(AF_INET, SOCK_STREAM, 0);
        // Stored before the test, so the filler that got no answer is closed by the stop as well.
        // The earlier ones must stay open to keep the queue full.
        state->fillers.push_back(filler);
        if (!connects_soon(filler, port)) break;
    }
    return SilentListener{state, port};
}

void stop_silent_listener(SilentListener& listener) {
    if (!listener.state) return;
    for (NativeSocket s : listener.state->fillers) close_native(s);
    close_native(listener.state->listener);
    listener.state.reset();
}
