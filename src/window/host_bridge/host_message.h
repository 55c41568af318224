// The messages the front-end's page sends its host through the bridge script
// (host_bridge.js), and their checking. Each message is one JSON text,
// {"id":N,"method":"name","args":[...]}, with the origin of the page that sent
// it as its carrier reports it. A message is taken only when it comes from the
// front-end's own origin, names a known method and carries exactly that
// method's arguments, each of the expected type and within its size; anything
// else is dropped with the reason, never acted on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "window/page_zoom.h"
#include "window/window_keys.h"

// Limits of what one message may carry. The bridge cuts longer contents into
// pieces of at most 2^20 UTF-16 units, which JSON spells in at most 6 MiB.
inline constexpr std::size_t host_message_max_bytes = 8u << 20;
inline constexpr std::size_t host_url_max_bytes = 64u << 10;        // an address or a save name
inline constexpr std::size_t host_headers_max_bytes = 64u << 10;    // request header lines
inline constexpr std::size_t host_piece_max_bytes = 4u << 20;       // one piece of a file's content
inline constexpr std::size_t host_copy_text_max_bytes = 4u << 20;   // text for the clipboard, or a piece of it
inline constexpr std::size_t host_copy_total_max_bytes = 256u << 20; // a text copied in pieces
inline constexpr std::size_t host_key_name_max_bytes = 64;          // a key's or physical key's name

// Asks for a Save dialog (or the file already chosen for `url`, unless
// `force_save_as`); answered with the chosen path, or null when cancelled.
struct SaveCall {
    std::string url;
    bool force_save_as = false;
};

// Adds `bytes` (already decoded from base64 where the page sent base64) to
// the end of the file saved for `url`; answered with true once written (false
// when `url` has no file) when the message has an id.
struct WriteCall {
    std::string url;
    std::string bytes;
};

// The page has finished with the file saved for `url`.
struct CloseCall {
    std::string url;
};

// Puts `text` on the system clipboard. A text too long for one message
// comes in pieces (copyTextPiece), each with whether more follow; the
// clipboard is set once the last arrived, with the pieces joined.
struct CopyTextCall {
    std::string text;
    bool piece = false;  // one of several
    bool more = false;   // a piece that more follow
};

// Opens `url` in the desktop's browser, when open_in_browser_allowed says so.
struct OpenInNewTabCall {
    std::string url;
};

// Loads `url` for the front-end: its text goes into the page's stream
// `stream_id` (InspectorFrontendAPI.streamWrite), then the call is answered
// with the load's outcome (page_reply.h).
struct LoadNetworkResourceCall {
    std::string url;
    std::string headers;  // "name: value" lines separated by CR LF, as the front-end writes them
    std::int32_t stream_id = 0;
};

// Zooms the page one of Chromium's steps in or out, or back to none
// (zoomIn, zoomOut, resetZoom): the same change as the window's zoom keys.
struct ZoomCall {
    ZoomChange change = ZoomChange::reset;
};

// The page's zoom factor, asked for as the page starts where the host cannot
// hand it in before (the WebView2 window); answered with the number.
struct ZoomFactorCall {};

// A key press the page saw, for a window that sees its keys only through the
// page (the WebView2 window): as the page's KeyboardEvent describes it, and
// whether the page had left it unhandled (false: seen before the page's own
// handlers). reported_key_action (host_decisions.h) says what the window does.
struct WindowKeyCall {
    std::string key;   // KeyboardEvent.key
    std::string code;  // KeyboardEvent.code
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
    bool left_by_page = false;
};

using HostCall = std::variant<SaveCall, WriteCall, CloseCall, CopyTextCall, OpenInNewTabCall, LoadNetworkResourceCall,
                              ZoomCall, ZoomFactorCall, WindowKeyCall>;

struct HostMessage {
    std::uint64_t id = 0;  // 0: the page wants no answer
    HostCall call;
};

enum class HostMessageDrop {
    other_origin,    // not sent by the front-end's own page
    too_large,       // the message, or one of its arguments, is beyond its limit
    not_json,        // not one JSON object of the three members id, method, args
    unknown_method,  // a method the host does not implement
    wrong_arguments, // the method's arguments are missing, extra, of another type or invalid
};

// Checks and decodes one message. `sender_origin` is the origin of the page
// that sent it as the carrier knows it; `frontend_origin` the front-end's
// (page_origin of the address the window was opened on). Any bytes are safe.
std::variant<HostMessage, HostMessageDrop> read_host_message(std::string_view sender_origin,
                                                             std::string_view frontend_origin,
                                                             std::string_view text);

// "scheme://host[:port]" of an absolute address, lower case, without the
// scheme's default port (80 for http, 443 for https); empty for an address
// without a host (data:, about:blank), which shares its origin with nothing.
std::string page_origin(std::string_view address);
