// A fake inspector on loopback for the replies a real one never sends: it
// accepts connections on 127.0.0.1, records each request and answers with
// fixed bytes, then closes (or keeps silent, or closes without a word).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class FakeBehaviour {
    reply_and_close,    // send `reply`, then close
    close_at_once,      // read the request, close without sending
    reply_and_linger,   // send `reply`, keep the connection open and silent
    trickle,            // send `reply` one byte every 100 ms, then close
};

struct FakeInspectorState;

struct FakeInspector {
    std::shared_ptr<FakeInspectorState> state;
    std::uint16_t port = 0;
};

// Listens at once, or after `start_delay` (the port is reserved first and
// bound again later, so early connection attempts are refused).
FakeInspector start_fake_inspector(FakeBehaviour behaviour, std::string reply,
                                   std::chrono::milliseconds start_delay = std::chrono::milliseconds{0});

// Stops accepting and joins the server thread.
void stop_fake_inspector(FakeInspector& inspector);

// The requests received so far, in order.
std::vector<std::string> fake_inspector_requests(const FakeInspector& inspector);

// A loopback port where nothing listens (bound once, then released).
std::uint16_t unused_loopback_port();

// A loopback port where a listener never accepts and its accept queue is
// full: a connect there gets no answer at all (the system drops it), as with
// a host that is down or a firewall that drops.
struct SilentListenerState;
struct SilentListener {
    std::shared_ptr<SilentListenerState> state;
    std::uint16_t port = 0;
};
SilentListener start_silent_listener();
void stop_silent_listener(SilentListener& listener);
