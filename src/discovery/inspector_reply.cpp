/*
 * Handles the text of one HTTP exchange: writing the request, finding the end of a reply that is
 * still arriving, limiting its size and finally taking off the head. After each receive,
 * `scan_reply` has to run before `check_reply_size`, which reads the positions the scan stored in
 * `ReplyScan`. Encoding and status are judged only at the end, when `body_from_reply` gets the
 * finished buffer.
 */
#include "discovery/inspector_reply.h"

#include "base/utf8.h"

std::string target_list_request(std::string_view path, std::string_view host) {
    std::string request = "GET ";
    request += path;
    request += " HTTP/1.0\r\nHost: ";
    request += host;
    // The empty line ends the head; without it the peer would still be waiting for more header
    // lines.
    request += "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
    return request;
}

namespace {

// HTTP header names are case-insensitive. Folding only A to Z keeps the result independent of the
// locale.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view trim_spaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::size_t> declared_reply_length(std::string_view received) {
    std::size_t separator = received.find("\r\n\r\n");
    if (separator == std::string_view::npos) return std::nullopt;
    std::string_view head = received.substr(0, separator);
    std::optional<std::size_t> length;
    std::size_t line_start = head.find("\r\n");  // header lines follow the status line
    while (line_start != std::string_view::npos) {
        line_start += 2;
        std::size_t line_end = head.find("\r\n", line_start);
        std::string_view line = head.substr(line_start, line_end == std::string_view::npos ? std::string_view::npos
                                                                                          : line_end - line_start);
        // Advanced before the `continue` below, so that skipped lines also move the loop on. It
        // holds the position of the next line break, or `npos` after the last line, which ends the
        // loop.
        line_start = line_end;
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !equals_ignoring_ascii_case(line.substr(0, colon), "content-length")) {
            continue;
        }
        std::string_view value = trim_spaces(line.substr(colon + 1));
        // Fifteen digits stay far below the limit of a 64-bit `size_t`, so neither the loop nor
        // the final sum can overflow there.
        if (value.empty() || value.size() > 15) return std::nullopt;
        std::size_t parsed = 0;
        for (char c : value) {
            if (c < '0' || c > '9') return std::nullopt;
            parsed = parsed * 10 + static_cast<std::size_t>(c - '0');
        }
        // Two different lengths: trust neither and read to the end.
        if (length && *length != parsed) return std::nullopt;
        length = parsed;
    }
    if (!length) return std::nullopt;
    // A head of 40 bytes with a declared length of 10 ends at 40 + 4 + 10 = 54.
    return separator + 4 + *length;
}

std::optional<std::size_t> scan_reply(ReplyScan& scan, std::string_view received) {
    if (!scan.head_complete) {
        constexpr std::string_view separator = "\r\n\r\n";
        // The last three bytes searched may begin a separator that ends in the new ones.
        std::size_t from = scan.searched >= separator.size() - 1 ? scan.searched - (separator.size() - 1) : 0;
        if (received.find(separator, from) == std::string_view::npos) {
            // If 10 bytes were searched, the next search starts at 7, because a separator starting
            // there ends in byte 10, the first new one.
            scan.searched = received.size();
            return std::nullopt;
        }
        scan.head_complete = true;
        scan.head_end = received.find(separator) + separator.size();
        // The headers are parsed once, when the head completes; later calls only compare sizes.
        scan.declared_end = declared_reply_length(received);
    }
    if (scan.declared_end && received.size() >= *scan.declared_end) return scan.declared_end;
    return std::nullopt;
}

Result<void> check_reply_size(const ReplyScan& scan, std::size_t received) {
    if (!scan.head_complete) {
        // The separator's first bytes may be the last ones received.
        if (received > max_reply_head + 3) return error_from_message("malformed HTTP response from inspector");
        return Ok{};
    }
    // `head_end` lies past the four separator bytes, which do not count towards the head.
    // `received` must not be below `head_end`, or the subtraction below would wrap; both the full
    // length and a declared end satisfy this.
    if (scan.head_end - 4 > max_reply_head) return error_from_message("malformed HTTP response from inspector");
    // A declared length is not trusted (a peer may close before it): what counts is what arrived.
    if (received - scan.head_end > max_reply_body) return error_from_message("inspector reply body larger than 16 MiB");
    return Ok{};
}

Result<std::string> body_from_reply(std::string reply) {
    if (!is_valid_utf8(reply)) return error_from_message("stream did not contain valid UTF-8");
    std::size_t separator = reply.find("\r\n\r\n");
    if (separator == std::string_view::npos) return error_from_message("malformed HTTP response from inspector");
    std::string_view head = std::string_view(reply).substr(0, separator);
    std::string_view status_line = head;
    // A reply without headers has no line feed in `head`, and the whole head is then the status
    // line.
    std::size_t line_feed = head.find('\n');
    if (line_feed != std::string_view::npos) {
        status_line = head.substr(0, line_feed);
        if (status_line.ends_with('\r')) status_line.remove_suffix(1);
    }
    if (status_line.find("200") == std::string_view::npos) {
        return error_from_message("inspector returned non-200: " + std::string(status_line));
    }
    // Erasing shifts the bytes that `head` and `status_line` point into, so neither may be used
    // from here on.
    reply.erase(0, separator + 4);
    return reply;
}
