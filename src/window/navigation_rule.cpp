#include "window/navigation_rule.h"

#include <optional>

namespace {

struct Origin {
    std::string scheme;  // lower case
    std::string host;    // lower case, as written (an IPv6 literal with its brackets)
    long port = -1;      // the scheme's default filled in where it has one

    bool operator==(const Origin&) const = default;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

long default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return -1;
}

// The origin of an absolute address written as scheme://authority/..., or
// nothing: an address without a host (data:, about:, blob:, file:///) has no
// origin to share, and neither has one this reading is unsure of (spaces or
// controls, which a web view never reports, a backslash where a browser may
// read a slash, a port that is no port). Unsure means refused, never allowed.
std::optional<Origin> origin_of(std::string_view address) {
    for (char c : address) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
    }
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !is_alpha(address[0])) return std::nullopt;
    Origin origin;
    for (char c : address.substr(0, colon)) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        origin.scheme += lower(c);
    }
    std::string_view rest = address.substr(colon + 1);
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) return std::nullopt;
        if (!after.empty()) port = after.substr(1);
    } else if (const std::size_t port_colon = authority.find(':'); port_colon != std::string_view::npos) {
        host = authority.substr(0, port_colon);
        port = authority.substr(port_colon + 1);
    }
    if (host.empty()) return std::nullopt;
    for (char c : host) origin.host += lower(c);

    origin.port = default_port(origin.scheme);
    if (!port.empty()) {
        long value = 0;
        for (char c : port) {
            if (!is_digit(c)) return std::nullopt;
            value = value * 10 + (c - '0');
            if (value > 65535) return std::nullopt;
        }
        origin.port = value;
    }
    return origin;
}

// The fragment never leaves the document: an address with another one is
// still the same address.
std::string_view without_fragment(std::string_view address) { return address.substr(0, address.find('#')); }

}  // namespace

bool navigation_allowed(std::string_view start_address, const Navigation& navigation) {
    if (navigation.reload) return true;
    if (without_fragment(navigation.address) == without_fragment(start_address)) return true;
    // A frame's first, empty document belongs to the page that made the frame.
    if (navigation.frame != NavigatedFrame::top_level &&
        (navigation.address == "about:blank" || navigation.address == "about:srcdoc")) {
        return true;
    }
    const std::optional<Origin> start = origin_of(start_address);
    if (!start) return false;
    return origin_of(navigation.address) == start;
}
