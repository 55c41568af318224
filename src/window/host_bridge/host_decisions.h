// What the host does with the page's requests to leave the page: which links
// go to the desktop's browser, where a network resource is read from, and the
// name a saved file is offered under. Both window hosts ask here.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "window/host_bridge/host_message.h"
#include "window/window_keys.h"

// http and https addresses with a host and nothing that could be taken for a
// second argument (no space, no control character); any other scheme is refused.
bool open_in_browser_allowed(std::string_view url);

// A network resource the host loads for the front-end.
inline constexpr std::size_t network_resource_max_bytes = 128u << 20;

struct LocalFileResource {
    std::string path;  // absolute, percent-decoded
};
struct WebResource {
    std::string url;  // http or https, as given
};
struct RefusedResource {
    int net_error;              // Chromium's error number, as the front-end words its message from it
    std::string net_error_name; // "net::..."
    std::string message;        // for the front-end's report
};
using ResourceSource = std::variant<LocalFileResource, WebResource, RefusedResource>;

// file:///path (or file://localhost/path) is a file on this machine; a file
// address naming another host is refused, as the front-end itself refuses it,
// and so is one whose path starts a UNC or device path in any spelling
// (slashes, backslashes, percent-encoded), before anything is opened; so are
// the kernel's files and devices (/proc, /sys, /dev, Windows's CON, NUL,
// COM1...). http and https are loaded from the network; anything else is
// refused.
ResourceSource resource_source(std::string_view url);

// The name a Save dialog offers for the front-end's `url`: the last segment of
// its path, percent-decoded, with characters no file name may hold replaced by
// '_'; "download" when nothing usable is left.
std::string suggested_file_name(std::string_view url);

// What the window does for a key press the page reported: the window key's
// action (window/window_keys.h, with `quit` for Ctrl+Q) when the report comes
// at the moment the window takes that key, as the GTK window takes it from
// its own key events: the zoom keys before the page's handlers, reload and
// close once the page left the press unhandled. Any other report is none, so
// that each press acts once.
WindowKeyAction reported_key_action(const WindowKeyCall& call, QuitKey quit);
