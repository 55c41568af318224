#include "discovery/target_selection.h"

#include <variant>

#include "discovery/json_reader.h"
#include "discovery/target_list_client.h"

Result<std::string> select_ws_target(std::string_view body) {
    std::variant<JsonValue, JsonError> parsed = read_json(body);
    if (const JsonError* error = std::get_if<JsonError>(&parsed)) {
        return wrap_error(error_from_message(json_error_text(*error)), "inspector /json was not valid JSON");
    }
    const JsonValue& list = std::get<JsonValue>(parsed);
    const std::string* url = nullptr;
    if (const std::vector<JsonValue>* targets = json_array(list); targets && !targets->empty()) {
        if (const JsonValue* member = json_member(targets->front(), "webSocketDebuggerUrl")) {
            url = json_string(*member);
        }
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

Result<std::string> discover_ws_target(std::string_view address) {
    std::string context = "failed to read inspector targets from http://" + std::string(address) + "/json";
    Result<std::string> body = fetch_target_list(address);
    if (!body) return wrap_error(std::move(body).error(), std::move(context));
    Result<std::string> target = select_ws_target(body.value());
    if (!target) return wrap_error(std::move(target).error(), std::move(context));
    return target;
}
