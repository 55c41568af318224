// The common Save dialog under Wine, answered as a user answers it: a second
// thread finds the dialog of our window, reads the name and the folder it
// offers, types a path into its name box and presses Enter (or Escape).
#include "window/win32/save_dialog.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <dlgs.h>
#include <objbase.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/win32/wide_text.h"
#include "save_dialog_user.h"

namespace {

using namespace save_dialog_user;

struct Offered {
    bool shown = false;
    std::wstring name;    // in the name box
    std::wstring folder;  // the folder the dialog is in
    std::wstring typed;   // in the name box once typed into
};

// Answers the next dialog of `owner`: types `path` and Enter, or Escape when
// `path` is empty.
std::thread answer_dialog(HWND owner, std::wstring path, Offered& offered) {
    return std::thread([owner, path, &offered] {
        HWND dialog = wait_for_dialog(owner, std::chrono::seconds(20));
        if (dialog == nullptr) return;
        offered.shown = true;
        HWND box = name_box(dialog);
        offered.name = text_of(box);
        offered.folder = folder_of(dialog);
        if (path.empty()) {
            press(box, VK_ESCAPE);
            return;
        }
        type_name(box, path);
        offered.typed = text_of(box);
        press(box, VK_RETURN);
    });
}

struct Owner {
    HWND window = nullptr;
    Owner() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.lpszClassName = L"tarnix_test_save_owner";
        RegisterClassW(&window_class);
        window = CreateWindowExW(0, window_class.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                                 300, nullptr, nullptr, nullptr, nullptr);
    }
    ~Owner() { DestroyWindow(window); }
};

std::wstring fresh_folder(const wchar_t* name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring system_downloads() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path))) folder = path;
    CoTaskMemFree(path);
    return folder;
}

std::string narrow(const std::wstring& text) { return wtf8_from_utf16(text); }

TEST(Win32SaveDialog, OffersTheNameInDownloadsThenInTheLastFolder) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Owner owner;
    ASSERT_NE(owner.window, nullptr);
    const std::wstring downloads = system_downloads();
    ASSERT_FALSE(downloads.empty()) << "the system names a Downloads folder";
    EXPECT_EQ(downloads_folder(), downloads);
    const std::wstring folder = fresh_folder(L"tarnix save dialog ");
    SaveFolder remembered;

    struct Step {
        const char* offered;           // the file name the host bridge made
        const wchar_t* typed;          // empty: Escape
        const wchar_t* offered_name;
        bool in_downloads;             // else in the folder saved to last
        const wchar_t* chosen;         // the path answered, empty: none
    };
    const std::wstring first = folder + L"\\console.log";
    const std::wstring second = folder + L"\\Heap été.heapsnapshot";
    const std::wstring third = folder + L"\\typed without extension";
    const std::wstring third_saved = third + L".cpuprofile";
    const Step steps[] = {
        // The first save offers the suggested name in Downloads.
        {"console-1700000000000.log", first.c_str(), L"console-1700000000000.log", true, first.c_str()},
        // Later ones open where the last one went; a cancelled dialog answers nothing.
        {"Heap-20240101T120000.heapsnapshot", L"", L"Heap-20240101T120000.heapsnapshot", false, L""},
        {"Heap-20240101T120000.heapsnapshot", second.c_str(), L"Heap-20240101T120000.heapsnapshot", false,
         second.c_str()},
        // A name typed without an extension gets the offered one's.
        {"CPU-20240101T120000.cpuprofile", third.c_str(), L"CPU-20240101T120000.cpuprofile", false,
         third_saved.c_str()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.offered);
        Offered offered;
        std::thread answering = answer_dialog(owner.window, step.typed, offered);
        const std::optional<std::wstring> chosen = ask_save_path(owner.window, step.offered, remembered);
        answering.join();
        ASSERT_TRUE(offered.shown) << "no dialog appeared";
        EXPECT_EQ(narrow(offered.name), narrow(step.offered_name));
        EXPECT_EQ(narrow(offered.folder), narrow(step.in_downloads ? downloads : folder));
        if (step.typed[0] != 0) {
            EXPECT_EQ(narrow(offered.typed), narrow(step.typed)) << "typed into the name box";
        }
        EXPECT_EQ(narrow(chosen.value_or(L"")), narrow(step.chosen));
    }
    EXPECT_EQ(narrow(remembered.last), narrow(folder));
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
