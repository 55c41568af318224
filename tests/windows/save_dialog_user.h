// A user of the common Save dialog, for the tests that answer it: finds the
// dialog a window owns, reads what it offers, types a name and presses keys.
// Shared by the dialog's own test and the stand-in runtime's user.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>

#include <chrono>
#include <string>
#include <string_view>

namespace save_dialog_user {

inline std::wstring text_of(HWND window) {
    wchar_t text[2048] = {};
    const int length = static_cast<int>(SendMessageW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text)));
    return std::wstring(text, length > 0 ? length : 0);
}

// The dialog window owned by `owner`, once it is there, or null after `limit`.
inline HWND wait_for_dialog(HWND owner, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        for (HWND at = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); at != nullptr;
             at = FindWindowExW(nullptr, at, L"#32770", nullptr)) {
            if (GetWindow(at, GW_OWNER) == owner && IsWindowVisible(at)) return at;
        }
        Sleep(20);
    }
    return nullptr;
}

inline HWND first_edit_in(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (std::wstring_view(name) == L"Edit") return child;
        if (HWND inner = first_edit_in(child)) return inner;
    }
    return nullptr;
}

// The edit box the file name is typed into: inside the name combo box of the
// Explorer-style dialog (at any depth: Wine nests a combo box in a
// ComboBoxEx32), or the plain name box.
inline HWND name_box(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, cmb13)) {
        if (HWND edit = first_edit_in(combo)) return edit;
        return combo;
    }
    return GetDlgItem(dialog, edt1);
}

inline std::wstring folder_of(HWND dialog) {
    wchar_t folder[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    return folder;
}

inline void press(HWND window, UINT key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

// Replaces the name box's text; each key waits for the dialog's thread to
// take it, as typing does.
inline void type_name(HWND box, std::wstring_view name) {
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, WM_CHAR, VK_BACK, 1);
    for (wchar_t c : name) SendMessageW(box, WM_CHAR, c, 1);
}

}  // namespace save_dialog_user
