#include "base/chained_error.h"

#include <atomic>
#include <utility>

#include "base/environment.h"

namespace {

enum : int { switch_unread = 0, switch_off = 1, switch_on = 2 };

// Written once per process; discovery makes an error every 150 ms while it
// retries, so the environment is not read each time.
std::atomic<int> capture_switch{switch_unread};

bool read_capture_switch() {
    std::optional<std::string> setting = environment_variable("TARNIX_ERROR_BACKTRACE");
    if (!setting) setting = environment_variable("TARNIX_BACKTRACE");
    return setting && *setting != "0";
}

// noinline so that the skip count below stays right: the capture helper and
// the error_from_* function are left out, the caller that made the error is frame 0.
[[gnu::noinline]] std::shared_ptr<const Backtrace> maybe_capture() {
    if (!backtrace_capture_enabled()) return nullptr;
    return std::make_shared<const Backtrace>(capture_backtrace(2));
}

}  // namespace

bool backtrace_capture_enabled() {
    int state = capture_switch.load(std::memory_order_acquire);
    if (state == switch_unread) {
        state = read_capture_switch() ? switch_on : switch_off;
        capture_switch.store(state, std::memory_order_release);
    }
    return state == switch_on;
}

[[gnu::noinline]] ChainedError error_from_message(std::string message) {
    ChainedError error;
    error.links.push_back(std::move(message));
    error.backtrace = maybe_capture();
    return error;
}

[[gnu::noinline]] ChainedError error_from_platform(std::string context, std::string platform_text,
                                                   std::vector<std::string> platform_causes) {
    ChainedError error;
    if (!context.empty()) error.links.push_back(std::move(context));
    error.links.push_back(std::move(platform_text));
    for (std::string& cause : platform_causes) error.links.push_back(std::move(cause));
    error.backtrace = maybe_capture();
    return error;
}

ChainedError wrap_error(ChainedError error, std::string context) {
    error.links.insert(error.links.begin(), std::move(context));
    return error;
}
