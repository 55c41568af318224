/*
 * Tries a list of addresses in turn against one shared deadline and hands back the first stream
 * that connects, keeping only the latest error.
 */
#include "discovery/address_connect.h"

#include <algorithm>
#include <optional>

Result<TcpStream> connect_any_address(std::span<const SocketAddress> addresses, MonotonicTime ends_by) {
    std::optional<ChainedError> last_error;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::size_t still_to_try = addresses.size() - i;
        std::chrono::milliseconds share = time_left(ends_by);
        if (still_to_try > 1) {
            // With 900 ms left and three addresses, the first gets min(1000, 900 / 3) = 300 ms.
            share = std::min(connect_time_per_address,
                             share / static_cast<std::chrono::milliseconds::rep>(still_to_try));
        }
        Result<TcpStream> stream = connect_stream(addresses[i], share);
        if (stream) return stream;
        last_error = std::move(stream).error();
    }
    if (last_error) return std::move(*last_error);
    return error_from_message("could not resolve to any addresses");
}
