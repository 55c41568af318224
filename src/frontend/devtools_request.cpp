#include "frontend/devtools_request.h"

#include <algorithm>

#include "frontend/asset_table.h"
#include "frontend/content_type.h"
#include "frontend/embedded_assets.h"
#include "base/internal_failure.h"

namespace {

constexpr std::string_view content_type_header = "content-type";
constexpr std::string_view not_found_content_type = "text/plain; charset=utf-8";
constexpr unsigned char not_found_body[] = {'N', 'o', 't', ' ', 'F', 'o', 'u', 'n', 'd'};

bool is_scheme_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// The position of the first byte at or after `from` that is one of `stops`,
// or the size. A plain loop: std::string_view::find_first_of runs one memchr
// per byte, several times slower on addresses of this length.
template <std::size_t N>
std::size_t position_of_first(std::string_view text, std::size_t from, const char (&stops)[N]) {
    for (std::size_t i = from; i < text.size(); ++i) {
        for (std::size_t s = 0; s + 1 < N; ++s) {
            if (text[i] == stops[s]) {
                return i;
            }
        }
    }
    return text.size();
}

// Where the authority of "scheme://authority/path" starts; 0 when the text
// does not begin with a scheme and "//".
std::size_t authority_start(std::string_view uri) {
    std::size_t i = 0;
    while (i < uri.size() && is_scheme_byte(uri[i])) {
        ++i;
    }
    if (i == 0 || uri.substr(i, 3) != "://") {
        return 0;
    }
    return i + 3;
}

// The path of the address, up to and not including the first "?" or "#".
std::string_view request_path(std::string_view uri) {
    const std::size_t authority = authority_start(uri);
    const std::size_t path_start = authority > 0 ? position_of_first(uri, authority, "/?#") : 0;
    const std::size_t path_end = position_of_first(uri, path_start, "?#");
    const std::string_view path = uri.substr(path_start, path_end - path_start);
    return path.empty() ? std::string_view{"/"} : path;
}

}  // namespace

std::string_view devtools_asset_name(std::string_view uri) {
    std::string_view path = request_path(uri);
    path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
    return path.empty() ? devtools_default_document : path;
}

DevtoolsReply make_devtools_reply(std::uint16_t status, std::string_view content_type,
                                  std::span<const unsigned char> body,
                                  std::string_view broken_invariant) {
    if (!is_lower_case_header_name(content_type_header) || !is_visible_header_value(content_type)) {
        internal_failure(broken_invariant);
    }
    return DevtoolsReply{status, {HeaderField{content_type_header, content_type}}, body};
}

DevtoolsReply answer_devtools_request(std::string_view uri) {
    const std::string_view name = devtools_asset_name(uri);
    if (const AssetEntry* entry = embedded_asset_table.lookup(name)) {
        return make_devtools_reply(200, content_type_for(name), entry->data,
                                   "static content-type header is valid");
    }
    return make_devtools_reply(404, not_found_content_type, not_found_body,
                               "static 404 response is valid");
}

void serve_devtools_request(const void* /*webview*/, const DevtoolsRequest& request,
                            DevtoolsResponder responder) {
    const DevtoolsReply reply = answer_devtools_request(request.uri);
    responder.respond(responder.context, reply);
}
