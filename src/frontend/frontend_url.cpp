/*
 * Builds the address the web view opens: the inspector's address is percent-encoded once, then put
 * into the placeholders of a usable template or appended to the embedded front-end's address.
 */
#include "frontend/frontend_url.h"

#include "base/utf8.h"

std::string frontend_base_url() { return frontend_http_prefix() + std::string(frontend_host); }

namespace {

bool kept_in_query_value(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$'()*,;=:@/?[]").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string query_value_encoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (kept_in_query_value(c)) {
            out += byte;
        } else {
            out += '%';
            // The byte is unsigned, so both halves index 0 to 15: "&" (0x26) becomes "%26".
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

std::string build_frontend_url(std::string_view ws_address, bool secure,
                               const std::optional<std::string>& override_template) {
    const std::string value = query_value_encoded(ws_address);
    if (override_template && is_valid_utf8(*override_template)) {
        std::string_view rest = *override_template;
        std::string url;
        // Each round drops the text up to and including the placeholder, 4 being the length of
        // "{ws}", so inserted text is not searched again. A template without a placeholder comes
        // back unchanged.
        for (std::size_t at; (at = rest.find("{ws}")) != std::string_view::npos;) {
            url.append(rest.substr(0, at));
            url.append(value);
            rest.remove_prefix(at + 4);
        }
        url.append(rest);
        return url;
    }
    std::string url = frontend_base_url();
    url += secure ? "/js_app.html?wss=" : "/js_app.html?ws=";
    url += value;
    url += "&experiments=true&v8only=true";
    return url;
}
