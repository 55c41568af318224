#include "discovery/target_selection.h"

#include <algorithm>
#include <variant>

#include "discovery/json_reader.h"
#include "discovery/target_list_client.h"
#include "platform/clock.h"

namespace {

bool member_contains(const JsonValue& target, std::string_view name, std::string_view text) {
    const JsonValue* member = json_member(target, name);
    const std::string* value = member ? json_string(*member) : nullptr;
    return value && value->find(text) != std::string::npos;
}

bool target_matches(const JsonValue& target, std::string_view text) {
    return member_contains(target, "id", text) || member_contains(target, "title", text) ||
           member_contains(target, "url", text) || member_contains(target, "webSocketDebuggerUrl", text);
}

}  // namespace

Result<std::string> select_ws_target(std::string_view body, const TargetFilter& filter, bool* no_match) {
    if (no_match) *no_match = false;
    std::variant<JsonValue, JsonError> parsed = read_json(body);
    if (const JsonError* error = std::get_if<JsonError>(&parsed)) {
        return wrap_error(error_from_message(json_error_text(*error)), "inspector /json was not valid JSON");
    }
    const JsonValue& list = std::get<JsonValue>(parsed);
    const std::vector<JsonValue>* targets = json_array(list);
    const JsonValue* chosen = nullptr;
    if (targets && (filter || !targets->empty())) {
        if (!filter) {
            chosen = &targets->front();
        } else {
            auto match = std::find_if(targets->begin(), targets->end(),
                                      [&](const JsonValue& target) { return target_matches(target, *filter); });
            if (match == targets->end()) {
                if (no_match) *no_match = true;
                return error_from_message("no target matching \"" + *filter + "\" in inspector /json: " +
                                          std::string(body));
            }
            chosen = &*match;
        }
    }
    const std::string* url = nullptr;
    if (chosen) {
        if (const JsonValue* member = json_member(*chosen, "webSocketDebuggerUrl")) url = json_string(*member);
    }
    if (!url) return error_from_message("no webSocketDebuggerUrl in inspector /json: " + std::string(body));
    std::string_view target = *url;
    if (target.starts_with("ws://")) {
        target.remove_prefix(5);
    } else if (target.starts_with("wss://")) {
        target.remove_prefix(6);
    }
    return std::string(target);
}

Result<std::string> discover_ws_target(std::string_view address, const TargetFilter& filter) {
    std::string context = "failed to read inspector targets from http://" + std::string(address) + "/json";
    const FetchTiming timing;
    const MonotonicTime deadline = monotonic_now() + timing.deadline;
    while (true) {
        FetchTiming remaining = timing;
        remaining.deadline = std::max(std::chrono::milliseconds{0},
                                      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - monotonic_now()));
        Result<std::string> body = fetch_target_list(address, remaining);
        if (!body) return wrap_error(std::move(body).error(), std::move(context));
        bool no_match = false;
        Result<std::string> target = select_ws_target(body.value(), filter, &no_match);
        if (target) return target;
        // A target asked for by name may appear later (a worker starting).
        if (!no_match || monotonic_now() >= deadline) return wrap_error(std::move(target).error(), std::move(context));
        sleep_for(timing.pause);
    }
}
