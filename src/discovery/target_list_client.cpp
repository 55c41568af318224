#include "discovery/target_list_client.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "discovery/address_connect.h"
#include "discovery/inspector_address.h"
#include "discovery/inspector_reply.h"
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

// The reply ends when the peer closes or, once the head declares one valid
// Content-Length, when that many body bytes have arrived:
// - bytes beyond the declared length are cut off (HTTP/1.0 has no second reply
//   on a connection, and what arrives in the same receive is chance);
// - a peer that closes before its declared length is read as one that
//   declared none: the reply is what arrived, checked like any other;
// - the declared length is never trusted beyond that, so a huge one only
//   means reading until the peer closes, falls silent or passes the limits.
// A receive failure wins over what arrived.
Result<std::string> receive_reply(TcpStream& stream, std::chrono::milliseconds receive_timeout,
                                  MonotonicTime ends_by) {
    std::string reply;
    std::array<char, 16384> chunk;
    ReplyScan scan;
    bool room_made = false;
    while (true) {
        // A peer that sends a byte now and then would otherwise keep the attempt for ever.
        const std::chrono::milliseconds left = time_left(ends_by);
        if (left.count() <= 0) return receive_timed_out_error();
        if (Result<void> set = set_receive_timeout(stream, std::min(receive_timeout, left)); !set) {
            return std::move(set).error();
        }
        Result<std::size_t> received = receive_some(stream, chunk);
        if (!received) return std::move(received).error();
        if (received.value() == 0) return reply;
        reply.append(chunk.data(), received.value());
        const std::optional<std::size_t> end = scan_reply(scan, reply);
        if (Result<void> size = check_reply_size(scan, end ? *end : reply.size()); !size) {
            return std::move(size).error();
        }
        if (end) {
            reply.resize(*end);
            return reply;
        }
        if (scan.head_complete && !room_made) {
            // Room for the whole body at once (the address space only: pages
            // are used as bytes arrive): growing step by step would hold the
            // old and the new buffer at each step, twice the body at the last.
            room_made = true;
            std::size_t body = max_reply_body;
            if (scan.declared_end) body = std::min(body, *scan.declared_end - scan.head_end);
            reply.reserve(scan.head_end + body + chunk.size());
        }
    }
}

}  // namespace

Result<std::string> try_fetch_target_list(std::string_view address, std::string_view path,
                                          std::chrono::milliseconds receive_timeout, MonotonicTime ends_by) {
    Result<std::vector<SocketAddress>> addresses = resolve_inspector_address(address);
    Result<TcpStream> connected =
        addresses ? connect_any_address(addresses.value(), ends_by) : Result<TcpStream>(std::move(addresses).error());
    if (!connected) return wrap_error(std::move(connected).error(), "connect to inspector at " + std::string(address));
    TcpStream& stream = connected.value();  // closed on every way out of this function

    if (Result<void> set = set_send_timeout(stream, std::max(time_left(ends_by), std::chrono::milliseconds{1})); !set) {
        return std::move(set).error();
    }
    if (Result<void> sent = send_all(stream, target_list_request(path, address)); !sent) {
        return std::move(sent).error();
    }
    Result<std::string> reply = receive_reply(stream, receive_timeout, ends_by);
    if (!reply) return std::move(reply).error();
    return body_from_reply(std::move(reply).value());
}

Result<std::string> fetch_target_list(std::string_view address, const FetchTiming& timing) {
    const MonotonicTime deadline = monotonic_now() + timing.deadline;
    const MonotonicTime attempts_end = deadline + timing.receive_timeout;
    while (true) {
        Result<std::string> attempt = try_fetch_target_list(address, "/json", timing.receive_timeout, attempts_end);
        if (attempt) return attempt;
        if (monotonic_now() >= deadline) return attempt;
        sleep_for(timing.pause);
    }
}
