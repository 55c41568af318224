// What the executable and the GTK window module (tarnix_window_gtk.so) pass
// each other. The module is opened only when a window is wanted, so print mode
// never loads GTK; the executable keeps the front-end table and the loop's
// rule, and hands the module plain C callbacks to reach them. Nothing thrown
// ever crosses this boundary.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// One answer to a devtools request. Valid only during the respond call.
struct TarnixGtkReply {
    std::uint16_t status;
    const char* reason_phrase;        // NUL-terminated
    const char* headers_text;         // "name: value\n" for each header, NUL-terminated
    const unsigned char* body;        // constant bytes of the process: never copied, never freed
    std::size_t body_size;
};

typedef void (*TarnixGtkRespond)(void* request, const TarnixGtkReply* reply);

struct TarnixGtkCallbacks {
    void* context;
    // Answers the request for `uri`: calls respond(request, reply) once, before
    // returning true. Returns false, without responding, when the executable
    // raised an internal failure: it holds it, and the module abandons the request.
    bool (*answer_devtools)(void* context, const char* method, const char* uri, TarnixGtkRespond respond,
                            void* request);
    // Hands one window event (a LoopEventKind value) to the loop's handler.
    void (*deliver_event)(void* context, int kind);
};

enum TarnixGtkOpenOutcome {
    tarnix_gtk_opened = 0,
    tarnix_gtk_window_failed = 1,   // GTK or the window could not be set up
    tarnix_gtk_webview_failed = 2,  // the window existed; the web view could not be made
};

struct TarnixGtkOpenError {
    char cause[512];  // NUL-terminated text for the error report
};

// Initialises GTK, shows the window titled `title` and a web view in it that
// serves the devtools scheme through the callbacks, and starts loading
// `start_address`. Returns a TarnixGtkOpenOutcome; fills `error` on failure.
typedef int (*TarnixGtkOpen)(const TarnixGtkCallbacks* callbacks, const char* title, const char* start_address,
                             TarnixGtkOpenError* error);

// Waits for the next batch of events (no timer, no polling) and dispatches it.
typedef void (*TarnixGtkIterate)(void);

// Callable from any thread: copies `start_address` and has the main loop send
// the web view there (the window stays as it is when the page is gone).
typedef void (*TarnixGtkNavigate)(const char* start_address);

// On the main thread, before the loop runs (--follow): the web view's pages
// let a finished target go (window/inspector_window.h).
typedef void (*TarnixGtkLetFinishedTargetsGo)(void);

}  // extern "C"

inline constexpr const char* tarnix_gtk_module_file = "tarnix_window_gtk.so";
// Where the module is installed, relative to the folder above bin/.
inline constexpr const char* tarnix_gtk_installed_folder = "lib/tarnix_inspector";
inline constexpr const char* tarnix_gtk_open_symbol = "tarnix_gtk_open";
inline constexpr const char* tarnix_gtk_iterate_symbol = "tarnix_gtk_iterate";
inline constexpr const char* tarnix_gtk_navigate_symbol = "tarnix_gtk_navigate";
inline constexpr const char* tarnix_gtk_let_finished_targets_go_symbol = "tarnix_gtk_let_finished_targets_go";
