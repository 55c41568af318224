// The host core both windows share: what the host does with each checked
// message from the page (host_message.h), the files saved for the
// front-end's addresses, and the streaming of loaded resources into the
// page. A window gives only the primitives of HostPrimitives and carries the
// page's messages and its own completions here; everything runs on the
// window's thread.
#pragma once

#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "window/host_bridge/host_message.h"
#include "window/page_zoom.h"
#include "window/window_keys.h"

// What a window does for the core. Paths are UTF-8 (WTF-8 on Windows, so
// that any name the system gives reads back). A primitive left empty is a
// thing the window does not do: the call that needs it is ignored.
struct HostPrimitives {
    // Runs `script` in the front-end's page, not waiting for its result.
    std::function<void(const std::string& script)> run_in_page;
    // Shows the Save dialog offering `suggested_name`; the window answers
    // later with save_path_chosen(core, `request`, ...).
    std::function<void(std::uint64_t request, const std::string& suggested_name)> choose_save_path;
    // Creates the file empty, or empties it: it exists from the moment it was chosen.
    std::function<bool(const std::string& path)> create_empty;
    // Appends `bytes` to the existing file; false unless all were written.
    std::function<bool(const std::string& path, std::string_view bytes)> append;
    std::function<void(const std::string& text)> copy_text;
    // Opens an address open_in_browser_allowed took in the desktop's browser.
    std::function<void(const std::string& url)> open_url;
    // The time, for the pace of links (the steady clock when left empty).
    std::function<std::chrono::steady_clock::time_point()> now;
    // The page one of Chromium's steps in or out, or back to none.
    std::function<void(ZoomChange change)> zoom;
    // The factor the page is shown at, for a page that asks (zoomFactor()).
    std::function<double()> zoom_factor;
    // A window that sees its keys only through the page: Ctrl+Q's meaning
    // there, and what reload and close do.
    std::function<void()> reload;
    std::function<void()> close;
    QuitKey quit_key = QuitKey::absent;
    // Starts reading a file of this machine, or an http(s) address, off the
    // window's thread; the window hands what comes to resource_bytes and
    // resource_end with `load`, on its own thread.
    std::function<void(std::uint64_t load, const std::string& path)> read_local_file;
    std::function<void(std::uint64_t load, const std::string& url, const std::string& headers)> start_web_load;
};

// How a load ended, as the front-end's loadNetworkResource callback takes it
// (page_reply.h's network_outcome_json). A status of 200 with net_error 0 is
// a success.
struct ResourceOutcome {
    int status = 200;
    int net_error = 0;
    std::string net_error_name;
    std::string message;
};

// The outcomes every window reports alike.
ResourceOutcome resource_succeeded(int status = 200);
ResourceOutcome resource_too_big();    // past network_resource_max_bytes
ResourceOutcome resource_not_a_file(); // a folder, a pipe, a device: never read
ResourceOutcome resource_failed(int net_error, std::string net_error_name);

struct ResourceLoad {
    std::uint64_t call_id = 0;     // the page's call, answered with the outcome
    std::int32_t stream_id = 0;    // the page's stream the text goes into
    std::string carry;             // the start of a character cut at the end of the last bytes
    std::uint64_t total = 0;       // bytes received so far
};

struct PendingSave {
    std::string url;            // the front-end's address the file is for
    std::uint64_t call_id = 0;  // the page's call, answered with the path
};

// A page opens at most this many links a second in the desktop's browser:
// one click opens one, and a page that loops cannot flood the desktop.
inline constexpr std::size_t links_per_second = 3;

struct HostCore {
    HostPrimitives primitives;
    std::deque<std::chrono::steady_clock::time_point> links_opened;  // within the last second
    std::map<std::string, std::string> path_by_url;  // the files chosen for the front-end's addresses in this run
    std::map<std::uint64_t, PendingSave> saves;      // Save dialogs asked for and not yet answered
    std::map<std::uint64_t, ResourceLoad> loads;     // loads under way
    std::uint64_t next_number = 1;                   // of the next dialog or load
    std::string copy_pending;                        // the pieces of a long copy so far
    bool copy_too_long = false;                      // past host_copy_total_max_bytes: nothing is copied
};

// Acts on one message the shared check took.
void act_on_host_message(HostCore& core, const HostMessage& message);

// One Save dialog at a time: a save that would open a second while one is
// open is answered as cancelled.

// The window's answer to choose_save_path: the chosen path, or none when the
// dialog was cancelled. The page is answered with the path once the file
// exists, null otherwise.
void save_path_chosen(HostCore& core, std::uint64_t request, const std::optional<std::string>& path);

// Bytes of load `load`, as they come: streamed into the page as whole
// characters. False when the load is to stop (it passed the limit and was
// answered, or it is not under way).
bool resource_bytes(HostCore& core, std::uint64_t load, std::string_view bytes);

// The end of load `load`: what is left of the text, then the page's call
// answered. Ignored for a load not under way.
void resource_end(HostCore& core, std::uint64_t load, const ResourceOutcome& outcome);
