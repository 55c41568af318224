/*
 * Builds script statements and JSON texts as plain strings; running them is left to the callers.
 * Strings pass through json_quote before they enter a script, but page_answer_script inserts its
 * value as it stands, so that value must already be finished JSON, such as json_quote, json_number
 * or network_outcome_json return. The `?.` in each script makes it do nothing in a page that lacks
 * the global object.
 */
#include "window/host_bridge/page_reply.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/utf8.h"

std::string json_quote(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out.push_back('"');
    std::size_t at = 0;
    while (at < bytes.size()) {
        char32_t code_point = 0;
        std::size_t length = decode_utf8(bytes, at, code_point);
        // Length 0 means the bytes at `at` do not decode. One byte is consumed as U+FFFD, so the
        // loop still advances and decoding resumes at the next byte.
        if (length == 0) {
            code_point = 0xFFFD;
            length = 1;
        }
        switch (code_point) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (code_point < 0x20 || code_point == 0x7F || code_point == 0x2028 || code_point == 0x2029) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code_point));
                out += escape;
            } else if (code_point == 0xFFFD && length == 1) {
                // Length 1 tells a replaced byte from a U+FFFD that was in the input: that one is
                // three bytes long and is copied below.
                append_utf8(out, code_point);
            } else {
                out.append(bytes.substr(at, length));
            }
        }
        at += length;
    }
    out.push_back('"');
    return out;
}

std::string page_answer_script(std::uint64_t id, std::string_view value_json) {
    std::string script = "globalThis.__tarnixHostBridge?.answer(";
    script += std::to_string(id);
    script += ",";
    script.append(value_json);
    script += ");";
    return script;
}

std::string json_number(double number) {
    // to_chars, not printf: GTK sets LC_NUMERIC from the user's locale, where 1.5 may be "1,5".
    if (!std::isfinite(number)) return "null";
    char text[32];
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    // to_chars writes no terminator, hence the length from written.ptr.
    const auto written = std::to_chars(text, text + sizeof text, number);
    return std::string(text, written.ptr);
}

std::string page_zoom_script(double factor) {
    std::string script = "globalThis.__tarnixHostBridge?.zoomed(";
    // json_number would turn a factor that is not finite into null; the page gets 1, no zoom,
    // instead.
    script += json_number(std::isfinite(factor) ? factor : 1.0);
    script += ");";
    return script;
}

std::string page_stream_script(std::int32_t stream_id, std::string_view text) {
    std::string script = "globalThis.InspectorFrontendAPI?.streamWrite(";
    script += std::to_string(stream_id);
    script += ",";
    script += json_quote(text);
    script += ");";
    return script;
}

std::string network_outcome_json(int status_code, int net_error, std::string_view net_error_name,
                                 std::string_view message) {
    std::string json = "{\"statusCode\":" + std::to_string(status_code);
    if (net_error != 0) {
        json += ",\"netError\":" + std::to_string(net_error);
        json += ",\"netErrorName\":" + json_quote(net_error_name);
    }
    if (!message.empty()) json += ",\"messageOverride\":" + json_quote(message);
    json += "}";
    return json;
}

// Looks back over at most four bytes for the last lead byte and compares the length it announces
// with the bytes present. For "a" E2 82, 82 is skipped, then E2 announces 3 bytes with only 2
// there, so the result is 1.
std::size_t utf8_whole_prefix(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t expected = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return back < expected ? size - back : size;
    }
    // Empty input, or a tail of continuation bytes with no lead byte in reach: waiting for more
    // would not complete it, so everything is taken.
    return size;
}
