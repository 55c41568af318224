#include "window/win32/host_window.h"

#include <cstdint>

#include "window/win32/webview2_error.h"

namespace {

constexpr wchar_t host_class_name[] = L"tarnix_web_view_host";

// The web view's own window is the host's first child; focus goes there.
LRESULT CALLBACK host_window_procedure(HWND host, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETFOCUS) {
        if (HWND child = GetWindow(host, GW_CHILD)) SetFocus(child);
    }
    return DefWindowProcW(host, message, wparam, lparam);
}

ChainedError last_error_failure() {
    return error_from_platform(std::string(create_webview_context),
                               webview2_error_text(HRESULT_FROM_WIN32(GetLastError())));
}

}  // namespace

Result<HWND> create_web_view_host(HWND window) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW host_class{};
    host_class.cbSize = sizeof host_class;
    host_class.style = CS_HREDRAW | CS_VREDRAW;
    host_class.lpfnWndProc = host_window_procedure;
    host_class.hInstance = instance;
    host_class.lpszClassName = host_class_name;
    RegisterClassExW(&host_class);

    RECT client{};
    if (!GetClientRect(window, &client)) return last_error_failure();
    HWND host = CreateWindowExW(0, host_class_name, nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                client.right - client.left, client.bottom - client.top, window, nullptr, instance,
                                nullptr);
    if (host == nullptr) return last_error_failure();
    if (!SetWindowPos(host, HWND_TOP, 0, 0, 0, 0,
                      SWP_ASYNCWINDOWPOS | SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE)) {
        return last_error_failure();
    }
    return host;
}

std::string web_view_identifier(HWND host) {
    return std::to_string(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(host)));
}
