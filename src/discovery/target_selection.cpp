/*
 * Picks one debugging target out of the inspector's JSON list and asks again while a suitable one
 * may still appear. Each round of `discover_ws_target` fetches a body and passes it to
 * `select_ws_target`, which reports through a flag whether its failure may be temporary. That flag
 * and a deadline shared by all rounds decide whether another round follows.
 */
#include "discovery/target_selection.h"

#include <algorithm>
#include <array>
#include <variant>

#include "discovery/target_list_client.h"
#include "json/json_reader.h"
#include "platform/clock.h"

namespace {

// The members a target is chosen by; the WebSocket address first.
constexpr std::array<std::string_view, 4> target_members = {"webSocketDebuggerUrl", "id", "title", "url"};

// A missing member matches nothing. Text without a backslash is the same escaped or decoded, so it
// is searched in place; only the rest is decoded first.
bool contains(const std::optional<JsonStringText>& member, std::string_view text) {
    if (!member) return false;
    if (member->escaped.find('\\') == std::string_view::npos) return member->escaped.find(text) != std::string_view::npos;
    return json_string_value(*member).find(text) != std::string::npos;
}

// The body goes into the message in place: a reply of megabytes is not copied.
ChainedError quoting_body(std::string_view text, std::string body) {
    body.insert(0, text);
    return error_from_message(std::move(body));
}

}  // namespace

std::string ws_url(const WsTarget& target) { return (target.secure ? "wss://" : "ws://") + target.address; }

Result<WsTarget> select_ws_target(std::string body, const TargetFilter& filter, bool* still_starting) {
    if (still_starting) *still_starting = false;
    bool taken = false;
    bool listed = false;  // the array holds an element
    // The paths below that move `body` into a message run only while this is empty, so the view is
    // not read after the move.
    std::optional<JsonStringText> url;  // a view into `body`
    const JsonSelection selection{target_members, [&](const JsonElement& element) {
        listed = true;
        if (filter && std::none_of(element.members.begin(), element.members.end(),
                                   [&](const auto& member) { return contains(member, *filter); })) {
            return true;
        }
        // Without a filter the first element is taken, even if it has no WebSocket address; `url`
        // then stays empty and the second message below applies.
        taken = true;
        url = element.members[0];
        return false;
    }};
    std::variant<JsonKind, JsonError> read = scan_json(body, selection);
    if (const JsonError* error = std::get_if<JsonError>(&read)) {
        return wrap_error(error_from_message(json_error_text(*error)), "inspector /json was not valid JSON");
    }
    const bool array = std::get<JsonKind>(read) == JsonKind::array;
    // With a filter, an empty list also ends here and counts as still starting. A value that is
    // not an array falls through to the next check.
    if (filter && !taken && array) {
        if (still_starting) *still_starting = true;
        return quoting_body("no target matching \"" + *filter + "\" in inspector /json: ", std::move(body));
    }
    if (!url) {
        // An inspector answers [] between listening and registering its
        // target (Deno for some tens of milliseconds, longer under load).
        if (still_starting) *still_starting = array && !listed;
        return quoting_body("no webSocketDebuggerUrl in inspector /json: ", std::move(body));
    }
    WsTarget target{json_string_value(*url), false};
    if (target.address.starts_with("ws://")) {
        target.address.erase(0, 5);
    } else if (target.address.starts_with("wss://")) {
        target.address.erase(0, 6);
        target.secure = true;
    }
    return target;
}

Result<WsTarget> discover_ws_target(std::string_view address, const TargetFilter& filter, const FetchTiming& timing) {
    std::string context = "failed to read inspector targets from http://" + std::string(address) + "/json";
    const MonotonicTime deadline = monotonic_now() + timing.deadline;
    while (true) {
        FetchTiming remaining = timing;
        // If 1200 of 5000 ms are used up, the fetch gets 3800. The pause may overrun the deadline,
        // hence the clamp to zero, with which the fetch still makes one attempt.
        remaining.deadline = std::max(std::chrono::milliseconds{0},
                                      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - monotonic_now()));
        Result<std::string> body = fetch_target_list(address, remaining);
        // No further round here: the fetch has already retried until the deadline by itself.
        if (!body) return wrap_error(std::move(body).error(), std::move(context));
        bool still_starting = false;
        Result<WsTarget> target = select_ws_target(std::move(body).value(), filter, &still_starting);
        if (target) return target;
        // The target may appear later: the engine or a worker still starting.
        if (!still_starting || monotonic_now() >= deadline) return wrap_error(std::move(target).error(), std::move(context));
        sleep_for(timing.pause);
    }
}
