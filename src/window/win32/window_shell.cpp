#include "window/win32/window_shell.h"

#include <ole2.h>

#include <cstdio>
#include <string>

#include "base/background_stdout.h"
#include "base/internal_failure.h"
#include "platform/os_error.h"
#include "platform/win32/wide_text.h"
#include "window/win32/browser_keys.h"
#include "window/win32/dark_frame.h"
#include "window/win32/dpi_awareness.h"
#include "window/win32/drop_target.h"
#include "window/win32/held_failure.h"
#include "window/win32/window_place.h"
#include "window/win32/window_settings_file.h"

namespace {

constexpr wchar_t window_class_name[] = L"tarnix_inspector_window";
constexpr DWORD window_style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS;
constexpr DWORD window_ex_style = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES;
constexpr int client_width = 800;
constexpr int client_height = 600;

// Posted to ask for the window's destruction; served only by a running loop.
constexpr UINT destroy_request_message = WM_APP + 1;

// Static initialisation runs on the thread the process starts on.
const DWORD main_thread_id = GetCurrentThreadId();

// "os error at {file}:{line}: {text}" with the path from src/ on.
ChainedError window_os_error(DWORD code, SourceLocation where = SourceLocation::current()) {
    std::string file = where.file;
    for (char& c : file) {
        if (c == '\\') c = '/';
    }
    const std::size_t src = file.rfind("src/");
    if (src != std::string::npos) file.erase(0, src);
    return error_from_platform(std::string(create_window_context),
                               "os error at " + file + ":" + std::to_string(where.line) + ": " + os_error_text(code));
}

std::optional<LoopEventKind> event_kind_for(UINT message) {
    switch (message) {
    case WM_CLOSE: return LoopEventKind::window_close_requested;
    case WM_SIZE: return LoopEventKind::window_resized;
    case WM_MOVE: return LoopEventKind::window_moved;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return LoopEventKind::window_focus_changed;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR: return LoopEventKind::keyboard_input;
    case WM_IME_COMPOSITION: return LoopEventKind::input_method_text;
    case WM_PAINT: return LoopEventKind::redraw_requested;
    default: return std::nullopt;
    }
}

LRESULT CALLBACK inspector_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* shell = reinterpret_cast<WindowShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (shell == nullptr) return DefWindowProcW(window, message, wparam, lparam);

    if (message == destroy_request_message) {
        DestroyWindow(window);
        return 0;
    }
    // The place the user leaves the window in is the one it opens at next time.
    if (message == WM_CLOSE && !shell->settings_path.empty()) {
        if (std::optional<WindowPlace> place = window_place_of(window)) shell->remembered.place = place;
        write_window_settings(shell->settings_path, shell->remembered);
    }
    run_holding_failure([&] {
        handle_web_view_fit_message(shell->fit, message, wparam);
        handle_followed_page_message(shell->followed, message, lparam);
        handle_page_bridge_message(shell->bridge, message, lparam);
        handle_runtime_key_message(shell->bridge, shell->followed.address, message, wparam);
        handle_process_failed_message(*shell, message, wparam);
        if (std::optional<LoopEventKind> kind = event_kind_for(message)) deliver_window_event(*shell, *kind);
    });
    // The close request is the loop's to decide: the window is not destroyed by it.
    if (message == WM_CLOSE) return 0;
    if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wparam, lparam);
}

void bring_to_foreground(HWND window) {
    if (SetForegroundWindow(window)) return;
    // The system refuses the foreground to a process that has no recent input:
    // one simulated Alt press and release counts as input.
    INPUT alt[2] = {};
    alt[0].type = INPUT_KEYBOARD;
    alt[0].ki.wVk = VK_MENU;
    alt[1] = alt[0];
    alt[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, alt, sizeof(INPUT));
    SetForegroundWindow(window);
}

}  // namespace

void prepare_event_loop() {
    if (GetCurrentThreadId() != main_thread_id) {
        internal_failure("the event loop is created on the main thread");
    }
    declare_dpi_awareness();
    allow_dark_frames_for_process();
}

Result<void> open_window_shell(WindowShell& shell, std::string_view title_utf8) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = inspector_window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    window_class.lpszClassName = window_class_name;
    RegisterClassExW(&window_class);  // a second registration fails harmlessly

    RECT outer{0, 0, client_width, client_height};
    if (!AdjustWindowRectEx(&outer, window_style, FALSE, window_ex_style)) return window_os_error(GetLastError());
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    const std::optional<WindowPlace>& remembered = shell.remembered.place;
    const bool restored = remembered && place_fits_a_screen(*remembered, screen_work_areas());
    if (restored) {
        x = remembered->x;
        y = remembered->y;
        width = remembered->width;
        height = remembered->height;
    }

    const std::wstring title = utf16_from_utf8_lossy(title_utf8);
    HWND window = CreateWindowExW(window_ex_style, window_class_name, title.c_str(), window_style, x, y, width, height,
                                  nullptr, nullptr, instance, &shell);
    if (window == nullptr) return window_os_error(GetLastError());
    shell.window = window;
    shell.fit.window = window;

    apply_frame_colour_mode(window);
    ShowWindow(window, restored && remembered->maximised ? SW_SHOWMAXIMIZED : SW_SHOW);
    bring_to_foreground(window);
    SetFocus(window);

    if (OleInitialize(nullptr) == RPC_E_CHANGED_MODE) {
        internal_failure("the main thread is free for a single-threaded COM apartment");
    }
    const HRESULT registered = register_drop_target(
        window, {[](void* context, LoopEventKind kind) { deliver_window_event(*static_cast<WindowShell*>(context), kind); },
                 &shell});
    if (FAILED(registered) && registered != DRAGDROP_E_ALREADYREGISTERED) {
        internal_failure("the window accepts its drop target");
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INTERNALPAINT);
    return Ok{};
}

void request_window_destruction(WindowShell& shell) {
    if (shell.window != nullptr) PostMessageW(shell.window, destroy_request_message, 0, 0);
}

void deliver_window_event(WindowShell& shell, LoopEventKind kind) {
    if (!shell.loop_running) {
        shell.buffered.push_back(kind);
        return;
    }
    deliver_loop_event(shell.loop, LoopEvent{kind});
    // A close request sent from another thread or process (End task) is
    // handled inside the message wait, which returns only for a posted
    // message: post an empty one so the loop ends right after this batch.
    if (kind == LoopEventKind::window_close_requested) PostMessageW(shell.window, WM_NULL, 0, 0);
}

std::optional<int> loop_exit_status(const WindowShell& shell) {
    // Each dispatched message is a batch of its own, so none is open here.
    if (loop_should_end(shell.loop, false)) return shell.loop.mode.exit_status;
    return std::nullopt;
}

std::optional<int> dispatch_loop_message(WindowShell& shell, const MSG& message) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    raise_held_failure();
    return loop_exit_status(shell);
}

void run_window_loop(WindowShell& shell) {
    shell.loop_running = true;
    deliver_loop_event(shell.loop, LoopEvent{LoopEventKind::started});
    for (LoopEventKind kind : shell.buffered) deliver_loop_event(shell.loop, LoopEvent{kind});
    shell.buffered.clear();

    int status = 0;
    for (;;) {
        if (std::optional<int> end = loop_exit_status(shell)) {
            status = *end;
            break;
        }
        MSG message;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) break;  // the thread's quit message: status 0
        if (got == -1) internal_failure("the event loop's message wait succeeds");
        if (std::optional<int> end = dispatch_loop_message(shell, message)) {
            status = *end;
            break;
        }
    }
    deliver_loop_event(shell.loop, LoopEvent{LoopEventKind::loop_ended});
    finish_background_stdout(background_stdout_end_wait);
    std::fflush(stdout);
    // ExitProcess stops the other threads wherever they are, then runs every
    // DLL's detach and the C runtime's exit routines, which wait for ever on a
    // lock (the heap's, the runtime's) that a stopped thread held.
    if (shell.end_by_termination) TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}
