#include "window/win32/profile_folder.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/os_error.h"
#include "platform/win32/wide_text.h"
#include "window/window_settings.h"
#include "window/win32/loader/loader_overrides.h"

namespace {

std::wstring local_app_data() {
    PWSTR folder = nullptr;
    std::wstring path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder)) && folder) {
        path = folder;
    }
    CoTaskMemFree(folder);
    return path;
}

std::wstring program_file_name() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(path.find_last_of(L"\\/") + 1);
}

bool is_separator(wchar_t unit) { return unit == L'\\' || unit == L'/'; }

// Every folder of the path from the top down. A folder above it that cannot
// be made is left to the last one to tell (it may exist where a look at it is
// denied); one that exists already is fine.
DWORD create_folders(const std::wstring& folder) {
    for (std::size_t at = 0; at < folder.size(); ++at) {
        if (!is_separator(folder[at])) continue;
        const std::wstring part = folder.substr(0, at);
        // A drive ("C:"), the root or a share's name: nothing to create.
        if (part.empty() || part.back() == L':' || is_separator(part.back())) continue;
        CreateDirectoryW(part.c_str(), nullptr);
    }
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return GetLastError();
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError();
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ERROR_DIRECTORY;
    return ERROR_SUCCESS;
}

// A file made and removed in it: a folder can exist and refuse its content.
DWORD write_probe(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\.tarnix_write_probe";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

}  // namespace

std::wstring chosen_profile_folder(const std::optional<std::wstring>& override_folder,
                                   std::wstring_view local_app_data) {
    if (override_folder && !override_folder->empty()) return *override_folder;
    if (local_app_data.empty()) return {};
    std::wstring folder(local_app_data);
    if (!is_separator(folder.back())) folder += L'\\';
    return folder + utf16_from_utf8_lossy(window_settings_folder) + L"\\WebView2";
}

Result<std::wstring> prepare_profile_folder() {
    // As the loader reads it: the variable, else the policy for this program
    // (a policy for every program does not name a profile).
    const std::optional<std::wstring> override_folder =
        loader_override(L"WEBVIEW2_USER_DATA_FOLDER", L"UserDataFolder", program_file_name(), false);
    std::wstring folder = chosen_profile_folder(override_folder, local_app_data());
    if (folder.empty()) return folder;
    DWORD error = create_folders(folder);
    if (error == ERROR_SUCCESS) error = write_probe(folder);
    if (error != ERROR_SUCCESS) {
        return error_from_platform("cannot use the web view's profile folder " + wtf8_from_utf16(folder),
                                   os_error_text(error));
    }
    return folder;
}
