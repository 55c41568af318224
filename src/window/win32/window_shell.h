// Our small Win32 window shell: the event loop on the main thread, the one
// top-level window, its window procedure, and the message loop that hands the
// window's events to the shared loop rule (on_loop_event).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "window/loop_event.h"
#include "window/window_settings.h"
#include "window/win32/follow_navigation.h"
#include "window/win32/page_bridge.h"
#include "window/win32/process_failure.h"
#include "window/win32/web_view_fit.h"

struct WindowShell {
    HWND window = nullptr;
    LoopState loop;                          // shared exit rule
    bool loop_running = false;               // before the loop runs, events are buffered
    std::vector<LoopEventKind> buffered;     // events of the window while it was being set up
    WebViewFit fit;                          // installed once the web view exists
    FollowedPage followed;                   // --follow's moves of the page, once the web view exists
    PageBridge bridge;                       // the host bridge's calls from the page, once the web view exists
    PageRestarts restarts;                   // the page's renderer brought back in the last minute
    bool end_by_termination = false;         // another thread of ours runs: end without DLL detach and atexit
    std::wstring settings_path;              // where the window's place is remembered; empty: nowhere
    WindowSettings remembered;               // as read before the window opened; the place updated at the close
};

inline constexpr std::string_view create_window_context = "failed to create inspector window";

// Creation of the event loop: only on the thread the process started on
// (internal failure elsewhere); declares DPI awareness and opts in to dark frames.
void prepare_event_loop();

// Creates, shows and focuses the top-level window (client area 800 x 600,
// `title`; or the shell's remembered place, maximised or not, when it fits a
// screen's work area now), registers it as a drop target and requests a first
// redraw. `shell` must stay at its address for the window's life. The close
// request writes the window's place into the shell's settings file first. Errors read
// "failed to create inspector window" / "os error at {file}:{line}: {text}".
Result<void> open_window_shell(WindowShell& shell, std::string_view title_utf8);

// Asks for the window's destruction on a failure road; nothing serves the
// request once creation has failed, so the window stays until the process ends.
void request_window_destruction(WindowShell& shell);

// Hands an event to on_loop_event, or buffers it until the loop runs.
void deliver_window_event(WindowShell& shell, LoopEventKind kind);

// One turn of the loop for a message already taken: translate, dispatch, raise
// a failure held during the dispatch, then the exit status when the loop ends.
std::optional<int> dispatch_loop_message(WindowShell& shell, const MSG& message);

// Delivers the start notification and the buffered events, then runs until
// the loop ends or the thread's quit message; flushes standard output and
// ends the process with the status.
[[noreturn]] void run_window_loop(WindowShell& shell);

// The status the loop ends with, or nothing while it goes on (used by
// run_window_loop before each wait).
std::optional<int> loop_exit_status(const WindowShell& shell);
