/*
 * Turns the text of one page message into a typed HostCall with its id, or into the reason it is
 * dropped. read_host_message checks the sender, the size, the JSON shape and the id in that order,
 * then finds the method in a table whose entry reads the arguments. Each reader tests the argument
 * count before it touches an argument, and those that use ArgReader test its failure before they
 * hand the call over. page_origin stands apart from this path: it reduces an address to a
 * comparable origin, and host_decisions.cpp also uses it to see whether an address has a host.
 */
#include "window/host_bridge/host_message.h"

#include <cmath>
#include <optional>
#include <utility>

#include "json/json_reader.h"

namespace {

using Args = std::vector<JsonValue>;
using CallOrDrop = std::variant<HostCall, HostMessageDrop>;

// Reading one call's arguments remembers why the first one failed.
struct ArgReader {
    // A reference, so the array must outlive the reader. The methods index it unchecked, which is
    // why each caller compares args.size() first.
    const Args& args;
    HostMessageDrop failure = HostMessageDrop::wrong_arguments;
    bool failed = false;

    std::string text(std::size_t index, std::size_t max_bytes) {
        const JsonValue& value = args[index];
        // The comma records the failure and then returns an empty text, so the caller can go on
        // reading and test `failed` once at the end.
        if (value.kind != JsonKind::string) return fail(HostMessageDrop::wrong_arguments), std::string();
        if (value.string.size() > max_bytes) return fail(HostMessageDrop::too_large), std::string();
        return value.string;
    }
    bool flag(std::size_t index) {
        if (args[index].kind != JsonKind::boolean) fail(HostMessageDrop::wrong_arguments);
        // Returned even after a failure, so the value means something only once the caller has
        // found `failed` false.
        return args[index].boolean;
    }
    void fail(HostMessageDrop why) {
        // Later failures leave the reason alone: an oversized first argument stays too_large even
        // if the second has the wrong type.
        if (!failed) failure = why;
        failed = true;
    }
};

bool is_base64_digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Expects a character is_base64_digit took: anything unknown would come out as 63, like '/'.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

// Standard base64 with padding, as the page's btoa writes it; a piece holds
// whole groups of four, and only the last may be padded.
std::optional<std::string> decode_base64(std::string_view text) {
    // An empty text passes and decodes to no bytes, so an empty piece is valid.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        int padding = 0;
        // A '=' is accepted only at the end of the last group. Anywhere else it reaches
        // is_base64_digit below and the whole text is refused, as with "A===".
        if (last && text[at + 3] == '=') padding = text[at + 2] == '=' ? 2 : 1;
        unsigned group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            if (i >= 4 - static_cast<std::size_t>(padding)) continue;
            if (!is_base64_digit(c)) return std::nullopt;
            // The four digits fill 24 bits from the top, at shifts 18, 12, 6 and 0. For "TWE=" the
            // values 19, 22 and 4 give the bytes 0x4D and 0x61, "Ma"; the padding leaves out the
            // third byte.
            group |= static_cast<unsigned>(base64_value(c)) << (18 - 6 * i);
        }
        bytes.push_back(static_cast<char>(group >> 16));
        if (padding < 2) bytes.push_back(static_cast<char>((group >> 8) & 0xFF));
        if (padding < 1) bytes.push_back(static_cast<char>(group & 0xFF));
    }
    return bytes;
}

// A whole number that a double holds exactly, within [low, high].
std::optional<std::uint64_t> whole_number(const JsonValue& value, double low, double high) {
    if (value.kind != JsonKind::number) return std::nullopt;
    const double number = value.number;
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // range test also has to come before the cast below, which is undefined for a value that does
    // not fit.
    if (!(number >= low && number <= high) || std::floor(number) != number) return std::nullopt;
    return static_cast<std::uint64_t>(number);
}

CallOrDrop save_call(const Args& args) {
    if (args.size() != 2) return HostMessageDrop::wrong_arguments;
    ArgReader read{args};
    // Braces evaluate their items from left to right, so the failure reported is that of the
    // earliest bad argument. Parentheses would not promise that order.
    SaveCall call{read.text(0, host_url_max_bytes), read.flag(1)};
    if (read.failed) return read.failure;
    return call;
}

CallOrDrop write_call(const Args& args) {
    if (args.size() != 3) return HostMessageDrop::wrong_arguments;
    ArgReader read{args};
    // The limit applies to the text as sent. Base64 decodes to three bytes for every four
    // characters, so the decoded piece can only be smaller.
    WriteCall call{read.text(0, host_url_max_bytes), read.text(1, host_piece_max_bytes)};
    const bool base64 = read.flag(2);
    if (read.failed) return read.failure;
    if (base64) {
        // Decoded only after the check for failures, since `base64` and the text are meaningless
        // before it.
        auto bytes = decode_base64(call.bytes);
        if (!bytes) return HostMessageDrop::wrong_arguments;
        call.bytes = std::move(*bytes);
    }
    return call;
}

CallOrDrop close_call(const Args& args) {
    if (args.size() != 1) return HostMessageDrop::wrong_arguments;
    ArgReader read{args};
    CloseCall call{read.text(0, host_url_max_bytes)};
    if (read.failed) return read.failure;
    return call;
}

CallOrDrop copy_text_call(const Args& args) {
    if (args.size() != 1) return HostMessageDrop::wrong_arguments;
    ArgReader read{args};
    CopyTextCall call{read.text(0, host_copy_text_max_bytes)};
    if (read.failed) return read.failure;
    return call;
}

CallOrDrop copy_text_piece_call(const Args& args) {
    if (args.size() != 2) return HostMessageDrop::wrong_arguments;
    ArgReader read{args};
    // Shares its type with copyText; the fixed true marks it as a piece, and the page's own flag
    // goes in the third field.
    CopyTextCall call{read.text(0, host_copy_text_max_bytes), true, read.flag(1)};
    if (read.failed) return read.failure;
    return call;
}

CallOrDrop open_in_new_tab_call(const Args& args) {
    if (args.size() != 1) return HostMessageDrop::wrong_arguments;
    ArgReader read{args};
    OpenInNewTabCall call{read.text(0, host_url_max_bytes)};
    if (read.failed) return read.failure;
    return call;
}

CallOrDrop load_network_resource_call(const Args& args) {
    if (args.size() != 3) return HostMessageDrop::wrong_arguments;
    ArgReader read{args};
    // The stream id stays 0 until its own check below, which runs last: a bad url or header text
    // is reported first.
    LoadNetworkResourceCall call{read.text(0, host_url_max_bytes), read.text(1, host_headers_max_bytes), 0};
    if (read.failed) return read.failure;
    // The upper bound is the largest std::int32_t, so the cast below cannot change the value. Zero
    // is refused.
    const auto stream_id = whole_number(args[2], 1, 2147483647.0);
    if (!stream_id) return HostMessageDrop::wrong_arguments;
    call.stream_id = static_cast<std::int32_t>(*stream_id);
    return call;
}

// The table holds plain function pointers that take only the arguments, so the change is fixed at
// compile time, with one reader for each.
template <ZoomChange change>
CallOrDrop zoom_call(const Args& args) {
    if (!args.empty()) return HostMessageDrop::wrong_arguments;
    return ZoomCall{change};
}

CallOrDrop zoom_factor_call(const Args& args) {
    if (!args.empty()) return HostMessageDrop::wrong_arguments;
    return ZoomFactorCall{};
}

CallOrDrop window_key_call(const Args& args) {
    if (args.size() != 7) return HostMessageDrop::wrong_arguments;
    ArgReader read{args};
    WindowKeyCall call;
    // The indexes are the order in which the page must send the seven values; two texts come
    // first, then five booleans.
    call.key = read.text(0, host_key_name_max_bytes);
    call.code = read.text(1, host_key_name_max_bytes);
    call.ctrl = read.flag(2);
    call.shift = read.flag(3);
    call.alt = read.flag(4);
    call.meta = read.flag(5);
    call.left_by_page = read.flag(6);
    if (read.failed) return read.failure;
    return call;
}

struct MethodEntry {
    std::string_view name;
    // For these methods an id of 0 is refused; the others accept it.
    bool answered;  // the call needs an id to be of any use
    CallOrDrop (*read)(const Args&);
};

// Names are compared exactly, case included. A new method needs its row here and a reader that
// checks its own argument count.
constexpr MethodEntry methods[] = {
    {"save", true, save_call},
    {"write", false, write_call},
    {"close", false, close_call},
    {"copyText", false, copy_text_call},
    {"copyTextPiece", false, copy_text_piece_call},
    {"openInNewTab", false, open_in_new_tab_call},
    {"loadNetworkResource", true, load_network_resource_call},
    {"zoomIn", false, zoom_call<ZoomChange::in>},
    {"zoomOut", false, zoom_call<ZoomChange::out>},
    {"resetZoom", false, zoom_call<ZoomChange::reset>},
    {"zoomFactor", true, zoom_factor_call},
    {"windowKey", false, window_key_call},
};

// Any text that is an answer for the bridge's largest valid id.
constexpr double max_id = 9007199254740991.0;  // 2^53 - 1

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::variant<HostMessage, HostMessageDrop> read_host_message(std::string_view sender_origin,
                                                             std::string_view frontend_origin,
                                                             std::string_view text) {
    // An empty front-end origin matches nobody. Without that test, a sender whose origin is also
    // empty would compare equal and be let in.
    if (frontend_origin.empty() || sender_origin != frontend_origin) return HostMessageDrop::other_origin;
    // Tested before parsing, so an oversized text costs no parse.
    if (text.size() > host_message_max_bytes) return HostMessageDrop::too_large;
    auto parsed = read_json(text);
    if (parsed.index() != 0) return HostMessageDrop::not_json;
    const JsonValue& message = std::get<0>(parsed);
    // Exactly three members, and the three names looked up below must all be present, so a message
    // with an extra member is dropped.
    if (message.kind != JsonKind::object || message.object.size() != 3) return HostMessageDrop::not_json;
    const JsonValue* id = json_member(message, "id");
    const JsonValue* method = json_member(message, "method");
    const JsonValue* args = json_member(message, "args");
    if (!id || !method || !args || method->kind != JsonKind::string || args->kind != JsonKind::array) {
        return HostMessageDrop::not_json;
    }
    const auto id_value = whole_number(*id, 0, max_id);
    if (!id_value) return HostMessageDrop::not_json;
    for (const MethodEntry& entry : methods) {
        if (entry.name != method->string) continue;
        if (entry.answered && *id_value == 0) return HostMessageDrop::wrong_arguments;
        auto call = entry.read(args->array);
        if (call.index() != 0) return std::get<1>(call);
        // The readers copy their texts out of the parsed message, so the call stays valid when
        // `parsed` goes away here.
        return HostMessage{*id_value, std::move(std::get<0>(call))};
    }
    return HostMessageDrop::unknown_method;
}

std::string page_origin(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (char c : address.substr(0, colon)) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '-' || c == '.';
        if (!ok) return {};
        scheme.push_back(lower(c));
    }
    if (address.substr(colon + 1, 2) != "//") return {};
    std::string_view rest = address.substr(colon + 3);
    // The authority ends at the first of these characters. It is cut before the search for '@', so
    // that an '@' in the path or query is not taken for the end of a user name.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string_view host = rest;
    std::string_view port;
    const std::size_t bracket = rest.rfind(']');
    const std::size_t port_colon = rest.rfind(':');
    // A colon inside brackets belongs to an IPv6 address: "[::1]" is all host, while "[::1]:8080"
    // splits at the colon after the bracket.
    if (port_colon != std::string_view::npos && (bracket == std::string_view::npos || port_colon > bracket)) {
        host = rest.substr(0, port_colon);
        port = rest.substr(port_colon + 1);
    }
    if (host.empty()) return {};
    for (char c : port) {
        if (c < '0' || c > '9') return {};
    }
    while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port = {};
    std::string origin = scheme + "://";
    for (char c : host) origin.push_back(lower(c));
    if (!port.empty()) {
        origin.push_back(':');
        origin.append(port);
    }
    return origin;
}
