/*
 * Holds the host's rules for addresses, file names and keys that come from the page, as functions
 * that keep no state and open nothing. open_in_browser_allowed and resource_source both start from
 * scheme_of and lean on page_origin to tell whether an http(s) address has a usable host. For a
 * file address resource_source goes on to decode the path and put it through the checks on other
 * machines and devices, in an order that matters. suggested_file_name shares the same decoding but
 * refuses nothing: it repairs the name instead. reported_key_action leaves the meaning of a key to
 * window_key_action and decides only whether this report is the one to act on.
 */
#include "window/host_bridge/host_decisions.h"

#include "base/utf8.h"
#include "window/host_bridge/host_message.h"

namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters pass
// through untouched.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The scheme in lower case, or empty when `url` does not begin with one.
std::string scheme_of(std::string_view url) {
    std::string scheme;
    for (char c : url) {
        if (c == ':') return scheme;
        // Digits, '+', '-' and '.' count only after a first letter, so "1a:" has no scheme. "C:\x"
        // does have one, "c", which suggested_file_name has to allow for.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme.push_back(lower(c));
    }
    return {};
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; a '%' not followed by two hex digits stays as it is.
std::string percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" becomes 'A' (4 * 16 + 1 = 65), while "%4" at
        // the end is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string_view without_query(std::string_view text) { return text.substr(0, text.find_first_of("?#")); }

bool has_space_or_control(std::string_view text) {
    for (char c : text) {
        // Where plain char is signed, the bytes of a non-ASCII character are negative and would
        // pass for control characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return true;
    }
    return false;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A UNC or device path (\\server\share, \\?\C:, \\.\pipe), in any
// mix of slashes: Windows would reach the network, or a device, to open it.
bool names_another_machine(std::string_view path) {
    return path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
}

std::string upper(std::string_view text) {
    std::string out;
    for (char c : text) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return out;
}

// The kernel's own files (/proc, /sys) and devices (/dev, and Windows's
// reserved names such as CON or COM1, in any folder and with any
// extension): never a source map, and reading one may never end or hand
// out what the page must not have.
bool names_a_device(std::string_view path) {
    for (std::string_view root : {"/proc", "/sys", "/dev"}) {
        // The root must end where a path segment ends: "/dev" and "/dev/sda" match, "/development"
        // does not.
        if (path.substr(0, root.size()) == root && (path.size() == root.size() || is_separator(path[root.size()]))) {
            return true;
        }
    }
    std::size_t start = path.size();
    while (start > 0 && !is_separator(path[start - 1]) && path[start - 1] != ':') --start;
    // Only the last segment counts, up to its first dot and without trailing spaces: "C:/dir/com1
    // .map" is reduced to "COM1" and matches.
    std::string name = upper(path.substr(start));
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$") {
        return true;
    }
    return name.size() == 4 && (name.substr(0, 3) == "COM" || name.substr(0, 3) == "LPT") && name[3] >= '0' &&
           name[3] <= '9';
}

}  // namespace

bool open_in_browser_allowed(std::string_view url) {
    const std::string scheme = scheme_of(url);
    if (scheme != "http" && scheme != "https") return false;
    if (url.size() > host_url_max_bytes || has_space_or_control(url) || !is_valid_utf8(url)) return false;
    return !page_origin(url).empty();
}

ResourceSource resource_source(std::string_view url) {
    const std::string scheme = scheme_of(url);
    if (scheme == "http" || scheme == "https") {
        if (page_origin(url).empty() || has_space_or_control(url)) {
            return RefusedResource{-300, "net::ERR_INVALID_URL", "Invalid URL"};
        }
        return WebResource{std::string(url)};
    }
    if (scheme != "file") {
        return RefusedResource{-301, "net::ERR_DISALLOWED_URL_SCHEME",
                               "Only file, http and https addresses are loaded"};
    }
    // scheme_of keeps one character for each one it reads, so its length also gives the place of
    // the colon in `url`.
    std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//") return RefusedResource{-300, "net::ERR_INVALID_URL", "Invalid URL"};
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    std::string host_lower;
    for (char c : host) host_lower.push_back(lower(c));
    if (!host_lower.empty() && host_lower != "localhost") {
        return RefusedResource{-20, "net::ERR_BLOCKED_BY_CLIENT",
                               "Loading from a remote file path is prohibited for security reasons."};
    }
    if (slash == std::string_view::npos) return RefusedResource{-300, "net::ERR_INVALID_URL", "Invalid URL"};
    // The query is cut before decoding, so that an encoded "%3F" stays part of the file name. The
    // checks below come after it, because "%00" and "%5C" turn into the characters they look for
    // only here.
    std::string path = percent_decoded(without_query(rest.substr(slash)));
    if (path.find('\0') != std::string::npos) return RefusedResource{-300, "net::ERR_INVALID_URL", "Invalid URL"};
    // A Windows path keeps its drive: file:///C:/dir/x.map is C:/dir/x.map.
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':' &&
        ((path[1] >= 'A' && path[1] <= 'Z') || (path[1] >= 'a' && path[1] <= 'z'))) {
        path.erase(0, 1);
    }
    if (names_another_machine(path)) {
        return RefusedResource{-20, "net::ERR_BLOCKED_BY_CLIENT",
                               "Loading from a remote file path is prohibited for security reasons."};
    }
    if (names_a_device(path)) return RefusedResource{-10, "net::ERR_ACCESS_DENIED", "Not a file"};
    return LocalFileResource{std::move(path)};
}

std::string suggested_file_name(std::string_view url) {
    std::string_view path = url;
    const std::string scheme = scheme_of(url);
    // A one-letter scheme is taken for a drive, so "C:\dir\a.js" is kept whole and yields "a.js".
    if (!scheme.empty() && scheme.size() > 1) path = without_query(url.substr(scheme.size() + 1));
    const std::size_t last = path.find_last_of("/\\");
    if (last != std::string_view::npos) path = path.substr(last + 1);
    std::string name = utf8_lossy(percent_decoded(path));
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // What no file name may hold on either system.
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|') {
            c = '_';
        }
    }
    // Leading dots would hide the file; trailing dots and spaces Windows drops.
    const std::size_t begin = name.find_first_not_of(". ");
    if (begin == std::string::npos) return "download";
    name.erase(0, begin);
    name.erase(name.find_last_not_of(". ") + 1);
    constexpr std::size_t max_name_bytes = 255;
    if (name.size() > max_name_bytes) {
        // name[cut] is the first byte to go. While it is a continuation byte the cut moves back,
        // so no character is split: with a three-byte character at offsets 254 to 256, 254 bytes
        // stay.
        std::size_t cut = max_name_bytes;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

WindowKeyAction reported_key_action(const WindowKeyCall& call, QuitKey quit) {
    KeyPress press;
    press.key = call.key;
    press.code = call.code;
    press.ctrl = call.ctrl;
    press.shift = call.shift;
    press.alt = call.alt;
    press.meta = call.meta;
    const WindowKeyAction action = window_key_action(press, quit);
    // A key taken before the page acts on the report with left_by_page false, any other key on the
    // one with it true. Equal values mean the report belongs to the other moment.
    if (action == WindowKeyAction::none || taken_before_the_page(action) == call.left_by_page) {
        return WindowKeyAction::none;
    }
    return action;
}
