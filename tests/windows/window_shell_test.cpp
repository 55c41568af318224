// The window shell under Wine: the window as created, the part of the loop
// that turns the close request into the end of the run, failures held across
// a dispatch, and the message handling that keeps the web view fitted.
#include "window/win32/window_shell.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <thread>

#include "webview2_fakes.h"
#include "window/start_address.h"
#include "window/win32/host_window.h"
#include "window/win32/webview2_host.h"

namespace {

// A shell with its window open; the window is destroyed at the end.
struct OpenShell {
    std::unique_ptr<WindowShell> shell = std::make_unique<WindowShell>();

    OpenShell() {
        prepare_event_loop();
        Result<void> opened = open_window_shell(*shell, inspector_window_title);
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().links.back());
    }
    ~OpenShell() {
        if (IsWindow(shell->window)) DestroyWindow(shell->window);
    }
};

// Dispatches what is queued for the thread; the exit status if the loop ended.
std::optional<int> dispatch_pending(WindowShell& shell) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (std::optional<int> status = dispatch_loop_message(shell, message)) return status;
    }
    return std::nullopt;
}

TEST(Win32WindowShell, WindowHasItsTitleSizeAndStyles) {
    OpenShell open;
    HWND window = open.shell->window;
    ASSERT_NE(window, nullptr);

    wchar_t title[64] = {};
    const int length = GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title, length), L"tarnix \u2014 script inspector");

    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    for (DWORD bit : {DWORD(WS_CAPTION), DWORD(WS_SYSMENU), DWORD(WS_THICKFRAME), DWORD(WS_MINIMIZEBOX),
                      DWORD(WS_MAXIMIZEBOX), DWORD(WS_CLIPSIBLINGS), DWORD(WS_VISIBLE)}) {
        EXPECT_EQ(style & bit, bit) << std::hex << "style bit 0x" << bit;
    }
    EXPECT_EQ(style & (WS_CHILD | WS_POPUP | WS_MAXIMIZE | WS_MINIMIZE), 0u);
    for (DWORD bit : {DWORD(WS_EX_APPWINDOW), DWORD(WS_EX_WINDOWEDGE), DWORD(WS_EX_ACCEPTFILES)}) {
        EXPECT_EQ(ex_style & bit, bit) << std::hex << "extended style bit 0x" << bit;
    }
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsZoomed(window));
}

TEST(Win32WindowShell, CloseRequestEndsTheLoopWithoutDestroyingTheWindow) {
    OpenShell open;
    WindowShell& shell = *open.shell;
    shell.loop_running = true;
    deliver_loop_event(shell.loop, LoopEvent{LoopEventKind::started});
    EXPECT_EQ(dispatch_pending(shell), std::nullopt) << "creation's own messages do not end the loop";

    PostMessageW(shell.window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    PostMessageW(shell.window, WM_MOVE, 0, 0);
    EXPECT_EQ(dispatch_pending(shell), std::nullopt) << "resizing and moving never end the loop";

    PostMessageW(shell.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(dispatch_pending(shell), std::optional<int>(0));
    EXPECT_TRUE(IsWindow(shell.window)) << "the close request is answered as handled";
}

TEST(Win32WindowShell, EventsBeforeTheLoopRunsAreBuffered) {
    OpenShell open;
    WindowShell& shell = *open.shell;
    SendMessageW(shell.window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(shell.loop.exit_in_force);
    ASSERT_FALSE(shell.buffered.empty());
    EXPECT_EQ(shell.buffered.back(), LoopEventKind::window_close_requested);
    EXPECT_TRUE(IsWindow(shell.window));
}

TEST(Win32WindowShell, FailureInsideTheWindowProcedureIsRaisedAfterTheDispatch) {
    OpenShell open;
    WindowShell& shell = *open.shell;
    FakeController controller;
    controller.com.lpVtbl = &fake_controller_vtbl();
    controller.fail_on_move = true;
    shell.fit.controller = &controller.com;
    shell.loop_running = true;

    PostMessageW(shell.window, WM_MOVE, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, shell.window, WM_MOVE, WM_MOVE, PM_REMOVE));
    EXPECT_THROW(dispatch_loop_message(shell, message), InternalFailure);
    EXPECT_EQ(controller.position_notices, 1);
    // Held once: the next dispatch does not raise it again.
    controller.fail_on_move = false;
    PostMessageW(shell.window, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_NO_THROW(dispatch_pending(shell));
    shell.fit.controller = nullptr;
}

TEST(Win32WindowShell, FailureDuringTheRunLeavesTheLoop) {
    OpenShell open;
    WindowShell& shell = *open.shell;
    FakeController controller;
    controller.com.lpVtbl = &fake_controller_vtbl();
    controller.fail_on_move = true;
    shell.fit.controller = &controller.com;
    PostMessageW(shell.window, WM_MOVE, 0, 0);
    EXPECT_THROW(run_window_loop(shell), InternalFailure);
    shell.fit.controller = nullptr;
}

TEST(Win32WindowShellDeathTest, CloseRequestEndsTheProcessWithStatusZero) {
    EXPECT_EXIT(
        {
            OpenShell open;
            PostMessageW(open.shell->window, WM_CLOSE, 0, 0);
            run_window_loop(*open.shell);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Win32WindowShellDeathTest, QuitMessageEndsTheProcessWithStatusZero) {
    EXPECT_EXIT(
        {
            OpenShell open;
            PostQuitMessage(3);
            run_window_loop(*open.shell);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Win32WindowShellDeathTest, CloseRequestedDuringCreationEndsTheRunAtOnce) {
    EXPECT_EXIT(
        {
            OpenShell open;
            SendMessageW(open.shell->window, WM_CLOSE, 0, 0);  // buffered
            run_window_loop(*open.shell);
        },
        testing::ExitedWithCode(0), "");
}

// End task and other programs send the close request from their own thread:
// it is handled inside the loop's message wait, and the loop must not wait
// for a further message to notice the exit. A hung loop is ended with 7.
TEST(Win32WindowShellDeathTest, CloseRequestSentFromAnotherThreadEndsTheRunAtOnce) {
    EXPECT_EXIT(
        {
            OpenShell open;
            HWND window = open.shell->window;
            MSG pending;  // nothing posted is left to wake the wait
            while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
            std::thread([window] {
                SendMessageW(window, WM_CLOSE, 0, 0);
                Sleep(5000);
                ExitProcess(7);
            }).detach();
            run_window_loop(*open.shell);
        },
        testing::ExitedWithCode(0), "");
}

// Without WebView2 (this prefix has none) creation ends with the search's
// failure, the loader's own for a missing runtime, and the host child window
// it had made is gone again.
TEST(Win32WebViewHost, MissingRuntimeEndsCreationWithTheLoadersError) {
    OpenShell open;
    Result<WebViewHost> web_view = create_web_view(*open.shell, "http://devtools.localhost/js_app.html?ws=x");
    ASSERT_FALSE(web_view.ok());
    const ChainedError& error = web_view.error();
    ASSERT_EQ(error.links.size(), 2u);
    EXPECT_EQ(error.links[0], "failed to create webview (is the WebView2 runtime installed?)");
    const std::regex cause(R"(WebView2 error: Error \{ code: HRESULT\(0x80070002\), message: "[^"]+" \})");
    EXPECT_TRUE(std::regex_match(error.links[1], cause)) << error.links[1];
    EXPECT_EQ(GetWindow(open.shell->window, GW_CHILD), nullptr);
    EXPECT_EQ(open.shell->fit.controller, nullptr);
}

TEST(Win32WebViewHost, HostFillsTheClientAreaAndIsNamedByItsHandle) {
    OpenShell open;
    Result<HWND> host = create_web_view_host(open.shell->window);
    ASSERT_TRUE(host.ok());
    EXPECT_EQ(GetParent(host.value()), open.shell->window);
    RECT client{};
    ASSERT_TRUE(GetClientRect(host.value(), &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(host.value(), GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE), DWORD(WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE));
    EXPECT_EQ(web_view_identifier(host.value()),
              std::to_string(static_cast<long long>(reinterpret_cast<std::intptr_t>(host.value()))));
    EXPECT_EQ(web_view_identifier(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2))), "-2");
}

}  // namespace
