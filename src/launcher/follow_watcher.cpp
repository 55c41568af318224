#include "launcher/follow_watcher.h"

#include <chrono>
#include <exception>
#include <thread>

#include "base/background_stdout.h"
#include "base/internal_failure.h"
#include "base/thread.h"
#include "discovery/target_list_client.h"
#include "frontend/frontend_url.h"
#include "launcher/follow_decision.h"
#include "launcher/info_lines.h"
#include "platform/clock.h"

namespace {

// A poll, whatever the peer does (silent, trickling, its accept queue full),
// ends within this time, so a target change behind it is not held up.
constexpr std::chrono::milliseconds poll_time{1000};

// One attempt, no retries: whatever goes wrong means the inspector is away.
std::optional<WsTarget> poll_ws_target(std::string_view address, const TargetFilter& filter) {
    Result<std::string> body = try_fetch_target_list(address, "/json", poll_time, monotonic_now() + poll_time);
    if (!body) return std::nullopt;
    Result<WsTarget> target = select_ws_target(std::move(body).value(), filter);
    if (!target) return std::nullopt;
    return std::move(target).value();
}

[[noreturn]] void follow(const FollowSetup& setup) {
    FollowState state = start_following(ws_url(setup.shown_ws_target));
    MonotonicTime next = monotonic_now();
    for (;;) {
        // Polls start on a fixed beat; one that overran starts the next at once.
        next += next_poll_wait(state);
        const MonotonicTime now = monotonic_now();
        if (next > now) {
            sleep_for(std::chrono::ceil<std::chrono::milliseconds>(next - now));
        } else {
            next = now;
        }
        const std::optional<WsTarget> seen = poll_ws_target(setup.inspector_address, setup.filter);
        // Followed by its address with the scheme, so a "wss://" target differs from a "ws://" one.
        if (!follow_poll(state, seen ? std::optional(ws_url(*seen)) : std::nullopt, monotonic_now())) continue;
        const std::string frontend_url = build_frontend_url(seen->address, seen->secure, setup.frontend_override);
        // Information only: a standard output nobody reads must not stop the polls.
        write_stdout_in_background(address_lines(seen->address, frontend_url));
        request_navigation(setup.ui, frontend_url);
    }
}

}  // namespace

void start_target_follower(FollowSetup setup) {
    std::thread([setup = std::move(setup)] {
        set_current_thread_name("follow");
        try {
            follow(setup);
        } catch (const InternalFailure&) {
            // The notice is written; the process ends as the entry would end it.
            std::_Exit(101);
        }
    }).detach();
}
