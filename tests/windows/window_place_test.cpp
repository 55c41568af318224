// The window's remembered place under Wine: the settings file in a folder of
// the test's own, and a real window opened at a remembered place (or at the
// default one when it fits no screen), moved, resized, maximised and
// minimised by the system's own calls, then closed: the file must hold where
// the user left it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "window/start_address.h"
#include "window/win32/window_place.h"
#include "window/win32/window_settings_file.h"
#include "window/win32/window_shell.h"

namespace {

// A fresh folder under the temporary one, removed with what it holds.
struct ScratchFolder {
    std::wstring path;
    ScratchFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"tarnix-place-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount64());
        CreateDirectoryW(path.c_str(), nullptr);
    }
    ~ScratchFolder() {
        const std::wstring inner = path + L"\\tarnix_inspector";
        for (const wchar_t* name : {L"\\window.conf", L"\\window.conf.new"}) DeleteFileW((inner + name).c_str());
        RemoveDirectoryW(inner.c_str());
        RemoveDirectoryW(path.c_str());
    }
    // The settings file as the program names it, in a folder not made yet.
    std::wstring settings() const { return path + L"\\tarnix_inspector\\window.conf"; }
};

void put_file(const std::wstring& path, const std::string& text) {
    CreateDirectoryW(path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

std::string describe(const std::optional<WindowPlace>& place) {
    if (!place) return "none";
    return std::to_string(place->x) + "," + std::to_string(place->y) + " " + std::to_string(place->width) + "x" +
           std::to_string(place->height) + (place->maximised ? " maximised" : "");
}

std::string outer_rect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
           "x" + std::to_string(rect.bottom - rect.top);
}

// A shell opened with the settings file at `path` (read as the program reads
// it); destroyed at the end.
struct OpenShell {
    std::unique_ptr<WindowShell> shell = std::make_unique<WindowShell>();
    explicit OpenShell(const std::wstring& path) {
        prepare_event_loop();
        shell->settings_path = path;
        shell->remembered = read_window_settings(path);
        Result<void> opened = open_window_shell(*shell, inspector_window_title);
        EXPECT_TRUE(opened.ok());
    }
    ~OpenShell() {
        if (IsWindow(shell->window)) DestroyWindow(shell->window);
    }
    // The user's close request, as the system sends it.
    void close() { SendMessageW(shell->window, WM_CLOSE, 0, 0); }
};

TEST(Win32WindowSettingsFile, WrittenWholeAndReadBack) {
    ScratchFolder folder;
    const std::wstring path = folder.settings();
    EXPECT_EQ(describe(read_window_settings(path).place), "none") << "no file yet";
    EXPECT_EQ(describe(read_window_settings(L"").place), "none") << "no folder known";

    const WindowSettings first{WindowPlace{-1900, 40, 1200, 900, true}, 1.25};
    ASSERT_TRUE(write_window_settings(path, first)) << "its folder is made";
    WindowSettings back = read_window_settings(path);
    EXPECT_EQ(describe(back.place), "-1900,40 1200x900 maximised");
    EXPECT_EQ(back.zoom, std::optional<double>(1.25));

    // A shorter file replaces a longer one entirely, and leaves nothing beside it.
    ASSERT_TRUE(write_window_settings(path, WindowSettings{std::nullopt, 2.0}));
    back = read_window_settings(path);
    EXPECT_EQ(describe(back.place), "none");
    EXPECT_EQ(back.zoom, std::optional<double>(2.0));
    EXPECT_EQ(GetFileAttributesW((path + L".new").c_str()), INVALID_FILE_ATTRIBUTES);

    put_file(path, "x=1\ny=2\nwidth=300\nheight=400\n" + std::string(5000, '#'));
    EXPECT_EQ(describe(read_window_settings(path).place), "none") << "a file past 4 KiB";
    put_file(path, "x=1\ny=2\nwidth=300\n");
    EXPECT_EQ(describe(read_window_settings(path).place), "none") << "a broken file";
}

TEST(Win32WindowSettingsFile, TheUsersLocalApplicationData) {
    const std::wstring path = window_settings_path();
    const std::wstring ending = L"\\tarnix_inspector\\window.conf";
    ASSERT_GT(path.size(), ending.size());
    EXPECT_EQ(path.substr(path.size() - ending.size()), ending);
    wchar_t expanded[MAX_PATH] = {};
    ASSERT_GT(ExpandEnvironmentStringsW(L"%LOCALAPPDATA%", expanded, MAX_PATH), 0u);
    EXPECT_EQ(_wcsicmp(path.substr(0, path.size() - ending.size()).c_str(), expanded), 0);
}

TEST(Win32WindowPlace, OpensWhereItWasLeft) {
    ScratchFolder folder;
    put_file(folder.settings(), "x=40\ny=30\nwidth=640\nheight=480\nmaximised=false\n");
    OpenShell open(folder.settings());
    EXPECT_EQ(outer_rect(open.shell->window), "40,30 640x480");
    EXPECT_FALSE(IsZoomed(open.shell->window));
}

TEST(Win32WindowPlace, OpensMaximisedOverItsRestoredPlace) {
    ScratchFolder folder;
    put_file(folder.settings(), "x=40\ny=30\nwidth=640\nheight=480\nmaximised=true\n");
    OpenShell open(folder.settings());
    EXPECT_TRUE(IsZoomed(open.shell->window));
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(open.shell->window, &placement));
    const RECT& normal = placement.rcNormalPosition;
    EXPECT_EQ(normal.right - normal.left, 640);
    EXPECT_EQ(normal.bottom - normal.top, 480);
}

// Off every screen, or larger than the screen: the window opens as for a new
// user, its client area 800 by 600.
TEST(Win32WindowPlace, APlaceThatFitsNoScreenIsIgnored) {
    const std::vector<ScreenArea> screens = screen_work_areas();
    ASSERT_FALSE(screens.empty());
    const std::string too_large = "x=0\ny=0\nwidth=" + std::to_string(screens[0].width + 200) +
                                  "\nheight=" + std::to_string(screens[0].height + 200) + "\n";
    for (const std::string& text : {std::string("x=30000\ny=30000\nwidth=640\nheight=480\nmaximised=true\n"),
                                    too_large}) {
        ScratchFolder folder;
        put_file(folder.settings(), text);
        OpenShell open(folder.settings());
        RECT client{};
        GetClientRect(open.shell->window, &client);
        EXPECT_EQ(client.right - client.left, 800) << text;
        EXPECT_EQ(client.bottom - client.top, 600) << text;
        EXPECT_FALSE(IsZoomed(open.shell->window)) << text;
    }
}

TEST(Win32WindowPlace, TheCloseRequestWritesWhereTheUserLeftIt) {
    ScratchFolder folder;
    put_file(folder.settings(), "zoom=1.5\n");
    OpenShell open(folder.settings());
    HWND window = open.shell->window;
    ASSERT_TRUE(SetWindowPos(window, nullptr, 70, 60, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE));
    open.close();
    WindowSettings saved = read_window_settings(folder.settings());
    EXPECT_EQ(describe(saved.place), "70,60 700x500");
    EXPECT_EQ(saved.zoom, std::optional<double>(1.5)) << "the zoom beside it stays";

    // Maximised: the place it restores to, and the flag.
    ShowWindow(window, SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(window));
    open.close();
    EXPECT_EQ(describe(read_window_settings(folder.settings()).place), "70,60 700x500 maximised");

    // Minimised from maximised: it would come back maximised.
    ShowWindow(window, SW_MINIMIZE);
    open.close();
    EXPECT_EQ(describe(read_window_settings(folder.settings()).place), "70,60 700x500 maximised");

    // Minimised from a normal window.
    ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_RESTORE);
    ASSERT_FALSE(IsZoomed(window));
    ShowWindow(window, SW_MINIMIZE);
    open.close();
    EXPECT_EQ(describe(read_window_settings(folder.settings()).place), "70,60 700x500");
}

}  // namespace
