#include "discovery/target_list_client.h"

#include <array>
#include <optional>
#include <vector>

#include "discovery/inspector_address.h"
#include "discovery/inspector_reply.h"
#include "platform/clock.h"
#include "platform/socket.h"

namespace {

Result<std::vector<SocketAddress>> resolve_inspector_address(std::string_view address) {
    if (std::optional<SocketAddress> literal = parse_literal_socket_address(address)) {
        return std::vector<SocketAddress>{*literal};
    }
    Result<HostAndPort> split = split_host_and_port(address);
    if (!split) return std::move(split).error();
    return resolve_host(split.value().host, split.value().port);
}

// The first address that connects, in the resolver's order.
Result<TcpStream> connect_any(std::string_view address) {
    Result<std::vector<SocketAddress>> addresses = resolve_inspector_address(address);
    if (!addresses) return std::move(addresses).error();
    std::optional<ChainedError> last_error;
    for (const SocketAddress& candidate : addresses.value()) {
        Result<TcpStream> stream = connect_stream(candidate);
        if (stream) return stream;
        last_error = std::move(stream).error();
    }
    if (last_error) return std::move(*last_error);
    return error_from_message("could not resolve to any addresses");
}

// The reply ends when the peer closes or, once the head declares one valid
// Content-Length, when that many body bytes have arrived:
// - bytes beyond the declared length are cut off (HTTP/1.0 has no second reply
//   on a connection, and what arrives in the same receive is chance);
// - a peer that closes before its declared length is read as one that
//   declared none: the reply is what arrived, checked like any other;
// - the declared length is never allocated or trusted beyond that, so a huge
//   one only means reading until the peer closes or falls silent.
// A receive failure wins over what arrived.
Result<std::string> receive_reply(TcpStream& stream) {
    std::string reply;
    std::array<char, 16384> chunk;
    ReplyScan scan;
    while (true) {
        Result<std::size_t> received = receive_some(stream, chunk);
        if (!received) return std::move(received).error();
        if (received.value() == 0) return reply;
        reply.append(chunk.data(), received.value());
        if (std::optional<std::size_t> end = scan_reply(scan, reply)) {
            reply.resize(*end);
            return reply;
        }
    }
}

}  // namespace

Result<std::string> try_fetch_target_list(std::string_view address, std::string_view path,
                                          std::chrono::milliseconds receive_timeout) {
    Result<TcpStream> connected = connect_any(address);
    if (!connected) return wrap_error(std::move(connected).error(), "connect to inspector at " + std::string(address));
    TcpStream& stream = connected.value();  // closed on every way out of this function

    if (Result<void> set = set_receive_timeout(stream, receive_timeout); !set) return std::move(set).error();
    if (Result<void> sent = send_all(stream, target_list_request(path, address)); !sent) {
        return std::move(sent).error();
    }
    Result<std::string> reply = receive_reply(stream);
    if (!reply) return std::move(reply).error();
    return body_from_reply(reply.value());
}

Result<std::string> fetch_target_list(std::string_view address, const FetchTiming& timing) {
    MonotonicTime deadline = monotonic_now() + timing.deadline;
    while (true) {
        Result<std::string> attempt = try_fetch_target_list(address, "/json", timing.receive_timeout);
        if (attempt) return attempt;
        if (monotonic_now() >= deadline) return attempt;
        sleep_for(timing.pause);
    }
}
