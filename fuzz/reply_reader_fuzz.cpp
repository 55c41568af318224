// The reply as it arrives: any bytes, split into receives of sizes the input
// chooses. Where the incremental scan says the reply ends must agree with a
// look at everything received so far, and the cut reply must end in an
// answer or an error value, never a crash.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "discovery/inspector_reply.h"
#include "discovery/target_selection.h"

namespace {

// What the scan must answer for `received`, judged from the whole of it.
std::optional<std::size_t> expected_end(std::string_view received) {
    std::optional<std::size_t> declared = declared_reply_length(received);
    if (declared && received.size() >= *declared) return declared;
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte sets the receive sizes: 1 to 64 bytes, growing or not.
    const std::size_t first_piece = (data[0] & 0x3F) + 1;
    const bool growing = (data[0] & 0x40) != 0;
    std::string_view reply(reinterpret_cast<const char*>(data) + 1, size - 1);

    ReplyScan scan;
    std::optional<std::size_t> end;
    std::size_t fed = 0;
    std::size_t piece = first_piece;
    while (fed < reply.size()) {
        fed = std::min(reply.size(), fed + piece);
        if (growing) piece += piece / 2 + 1;
        std::string_view received = reply.substr(0, fed);
        end = scan_reply(scan, received);
        if (end != expected_end(received)) __builtin_trap();
        // Inputs are far below the limits: never refused for their size.
        if (!end && !check_reply_size(scan, received.size())) __builtin_trap();
        if (end) break;
    }
    std::string_view whole = end ? reply.substr(0, *end) : reply;
    Result<std::string> body = body_from_reply(std::string(whole));
    if (body) {
        Result<WsTarget> target = select_ws_target(std::move(body).value());
        if (!target && target.error().links.empty()) __builtin_trap();
    } else if (body.error().links.size() != 1) {
        __builtin_trap();
    }
    return 0;
}
