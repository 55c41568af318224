// Any bytes as the inspector's reply, and as an inspector address: an answer
// or an error value, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "discovery/inspector_address.h"
#include "discovery/inspector_reply.h"
#include "discovery/target_selection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<std::size_t> length = declared_reply_length(bytes);
    if (length && *length < bytes.size()) bytes = bytes.substr(0, *length);
    Result<std::string> body = body_from_reply(std::string(bytes));
    if (body) {
        Result<WsTarget> target = select_ws_target(std::move(body).value());
        if (!target && target.error().links.empty()) __builtin_trap();
    }
    std::string_view address(reinterpret_cast<const char*>(data), size);
    (void)parse_literal_socket_address(address);
    (void)split_host_and_port(address);
    return 0;
}
