/*
 * Asks the user for a save path through the common dialog and remembers the chosen folder in the
 * caller's SaveFolder. The next call starts there; while it is empty, the Downloads folder is
 * looked up instead. A cancelled dialog leaves the remembered folder as it was.
 */
#include "window/win32/save_dialog.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <algorithm>
#include <vector>

#include "platform/win32/wide_text.h"

std::wstring downloads_folder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &path)) && path != nullptr) folder = path;
    // Also reached after a failed lookup; freeing null does nothing.
    CoTaskMemFree(path);
    return folder;
}

std::optional<std::wstring> ask_save_path(HWND owner, std::string_view file_name, SaveFolder& folder) {
    const std::wstring name = utf16_from_utf8_lossy(file_name);
    // Room for any path the dialog may hand back.
    std::vector<wchar_t> path(32768, L'\0');
    // Copies at most 32767 units, so the zero-filled buffer stays terminated.
    name.copy(path.data(), std::min(name.size(), path.size() - 1));
    const std::wstring start = folder.last.empty() ? downloads_folder() : folder.last;
    // A name typed without an extension gets the suggested one.
    std::wstring extension;
    // "a.tar.gz" gives "gz"; ".profile" gives nothing, since its only dot is at 0.
    if (const std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0) extension = name.substr(dot + 1);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog)) return std::nullopt;

    std::wstring chosen(path.data());
    // nFileOffset is where the file name starts: 8 in "C:\work\a.txt", which leaves "C:\work" to
    // remember.
    if (dialog.nFileOffset > 0 && dialog.nFileOffset <= chosen.size()) {
        std::wstring where = chosen.substr(0, dialog.nFileOffset);
        // "C:\" keeps its separator; "C:\work\" does not need it.
        if (where.size() > 3 && (where.back() == L'\\' || where.back() == L'/')) where.pop_back();
        folder.last = where;
    }
    return chosen;
}
