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

namespace {

struct Offered {
    bool shown = false;
    std::wstring name;    // in the name box
    std::wstring folder;  // the folder the dialog is in
    std::wstring typed;   // in the name box once typed into
};

std::wstring text_of(HWND window) {
    wchar_t text[1024] = {};
    const int length = static_cast<int>(SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text)));
    return std::wstring(text, length > 0 ? length : 0);
}

// The dialog window owned by `owner`, once it is there (up to 20 s).
HWND wait_for_dialog(HWND owner) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (HWND at = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); at != nullptr;
             at = FindWindowExW(nullptr, at, L"#32770", nullptr)) {
            if (GetWindow(at, GW_OWNER) == owner && IsWindowVisible(at)) return at;
        }
        Sleep(20);
    }
    return nullptr;
}

// The edit box the file name is typed into: inside the name combo box of the
// Explorer-style dialog (at any depth: Wine nests a combo box in a
// ComboBoxEx32), or the plain name box.
HWND first_edit_in(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (std::wstring_view(name) == L"Edit") return child;
        if (HWND inner = first_edit_in(child)) return inner;
    }
    return nullptr;
}

HWND name_box(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, cmb13)) {
        if (HWND edit = first_edit_in(combo)) return edit;
        return combo;
    }
    return GetDlgItem(dialog, edt1);
}

void press(HWND window, UINT key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

// Answers the next dialog of `owner`: types `path` and Enter, or Escape when
// `path` is empty.
std::thread answer_dialog(HWND owner, std::wstring path, Offered& offered) {
    return std::thread([owner, path, &offered] {
        HWND dialog = wait_for_dialog(owner);
        if (dialog == nullptr) return;
        offered.shown = true;
        HWND box = name_box(dialog);
        offered.name = text_of(box);
        wchar_t folder[MAX_PATH] = {};
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
        offered.folder = folder;
        if (path.empty()) {
            press(box, VK_ESCAPE);
            return;
        }
        // Each key waits for the dialog's thread to take it, as typing does.
        SendMessageW(box, EM_SETSEL, 0, -1);
        SendMessageW(box, WM_CHAR, VK_BACK, 1);
        for (wchar_t c : path) SendMessageW(box, WM_CHAR, c, 1);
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
