// The message handling that keeps the web view at the window's client area,
// with a fake controller in a real window.
#include "window/win32/web_view_fit.h"

#include <gtest/gtest.h>

#include <memory>

#include "webview2_fakes.h"
#include "window/start_address.h"
#include "window/win32/host_window.h"
#include "window/win32/window_shell.h"

namespace {

// Drains the queue without blocking: PeekMessageW returns zero once nothing is waiting, where
// GetMessageW would sleep.
void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Each test gets a real shell window with a host child, while the controller is a fake that
// records the calls made to it.
struct FittedWindow : testing::Test {
    std::unique_ptr<WindowShell> shell = std::make_unique<WindowShell>();
    FakeController controller;
    WebViewFit fit;

    void SetUp() override {
        // The fake needs its function table before anything calls through its COM pointer.
        controller.com.lpVtbl = &fake_controller_vtbl();
        ASSERT_TRUE(open_window_shell(*shell, inspector_window_title).ok());
        Result<HWND> host = create_web_view_host(shell->window);
        ASSERT_TRUE(host.ok());
        // No AddRef is made here, so the single release expected on WM_DESTROY gives up the
        // reference the fit was handed.
        fit = WebViewFit{shell->window, host.value(), &controller.com};
        pump();
    }
    void TearDown() override { DestroyWindow(shell->window); }

    // Pumps before measuring so that messages still queued for the host are handled first. A
    // client rectangle starts at 0,0, so right and bottom are its width and height.
    SIZE host_size() {
        pump();
        RECT rect{};
        GetClientRect(fit.host, &rect);
        return SIZE{rect.right, rect.bottom};
    }
};

TEST_F(FittedWindow, ResizeSetsBoundsAndHostToTheClientArea) {
    // 640 by 480 is the outer size, frame included, so the expected bounds are read from the
    // client area instead.
    ASSERT_TRUE(SetWindowPos(shell->window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    RECT client{};
    GetClientRect(shell->window, &client);

    // The message is handed over directly and carries no size, so the fit has to read the client
    // area itself. The count of one shows that the real resize above did not reach the controller
    // on its own.
    handle_web_view_fit_message(fit, WM_SIZE, SIZE_RESTORED);
    ASSERT_EQ(controller.bounds.size(), 1u);
    EXPECT_EQ(controller.bounds[0].left, 0);
    EXPECT_EQ(controller.bounds[0].top, 0);
    EXPECT_EQ(controller.bounds[0].right, client.right);
    EXPECT_EQ(controller.bounds[0].bottom, client.bottom);
    const SIZE host = host_size();
    EXPECT_EQ(host.cx, client.right);
    EXPECT_EQ(host.cy, client.bottom);

    handle_web_view_fit_message(fit, WM_SIZE, SIZE_MAXIMIZED);
    EXPECT_EQ(controller.bounds.size(), 2u);
    handle_web_view_fit_message(fit, WM_SIZE, SIZE_MINIMIZED);
    EXPECT_EQ(controller.bounds.size(), 2u) << "a minimised window keeps the last bounds";
}

TEST_F(FittedWindow, MovesAndFocusReachTheController) {
    struct Case {
        UINT message;
        int notices;
        std::size_t focus_moves;
    };
    // WM_KEYDOWN is the counterexample: it must cause neither a position notice nor a focus move.
    const Case cases[] = {
        {WM_MOVE, 1, 0}, {WM_MOVING, 1, 0}, {WM_SETFOCUS, 0, 1}, {WM_ENTERSIZEMOVE, 0, 1}, {WM_KEYDOWN, 0, 0},
    };
    for (const Case& c : cases) {
        // The fake accumulates across calls, so both records are cleared to count each message
        // alone.
        controller.position_notices = 0;
        controller.focus_reasons.clear();
        handle_web_view_fit_message(fit, c.message, 0);
        EXPECT_EQ(controller.position_notices, c.notices) << "message 0x" << std::hex << c.message;
        EXPECT_EQ(controller.focus_reasons.size(), c.focus_moves) << "message 0x" << std::hex << c.message;
        for (int reason : controller.focus_reasons) EXPECT_EQ(reason, webview2::move_focus_reason_programmatic);
    }
    // Moving or focusing must not resize the view, over all five messages together.
    EXPECT_TRUE(controller.bounds.empty());
}

TEST_F(FittedWindow, DestroyReleasesTheControllerAndStops) {
    // The window itself is still alive here; only the message is simulated, so TearDown can
    // destroy it as usual.
    handle_web_view_fit_message(fit, WM_DESTROY, 0);
    EXPECT_EQ(controller.releases, 1);
    EXPECT_EQ(fit.controller, nullptr);
    // With the controller pointer cleared, later messages must be ignored rather than call through
    // a released object.
    handle_web_view_fit_message(fit, WM_MOVE, 0);
    handle_web_view_fit_message(fit, WM_SIZE, SIZE_RESTORED);
    EXPECT_EQ(controller.position_notices, 0);
    EXPECT_TRUE(controller.bounds.empty());
}

// No resize comes first, so 800 by 600 is the client area the shell opens with.
TEST_F(FittedWindow, FinalFitMatchesTheClientArea) {
    EXPECT_EQ(fit_web_view_to_client(fit), S_OK);
    ASSERT_EQ(controller.bounds.size(), 1u);
    EXPECT_EQ(controller.bounds[0].right, 800);
    EXPECT_EQ(controller.bounds[0].bottom, 600);
}

}  // namespace
