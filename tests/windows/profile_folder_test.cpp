// Where the web view's profile goes: the table of the folder chosen, and the
// folder made (with the folders above it) or reported with the OS error.
#include "window/win32/profile_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/os_error.h"
#include "platform/win32/wide_text.h"

namespace {

// Checks how the web view's profile folder is chosen and then made on disk. The table covers the
// choice between an override and the local application data; the other tests put a path in
// WEBVIEW2_USER_DATA_FOLDER, call prepare_profile_folder and inspect the result. Those tests share
// that process-wide variable and one temporary path, so each ends by clearing the variable and
// removing what it made.
struct Row {
    const char* name;
    std::optional<std::wstring> override_folder;
    std::wstring local_app_data;
    std::wstring expected;
};

TEST(ProfileFolder, Chosen) {
    // An override is returned unchanged, even a relative one. Otherwise the fixed tail is joined
    // with exactly one backslash, whether or not the local folder already ends in one.
    const Row rows[] = {
        {"under the user's local application data", std::nullopt, L"C:\\users\\tester\\AppData\\Local",
         L"C:\\users\\tester\\AppData\\Local\\tarnix_inspector\\WebView2"},
        {"local application data with a final backslash", std::nullopt, L"D:\\Local\\",
         L"D:\\Local\\tarnix_inspector\\WebView2"},
        {"the override", L"C:\\profile", L"C:\\users\\tester\\AppData\\Local", L"C:\\profile"},
        {"the override, relative, as given", L"profile", L"C:\\Local", L"profile"},
        {"an empty override counts as none", L"", L"C:\\Local", L"C:\\Local\\tarnix_inspector\\WebView2"},
        {"no local application data: the runtime's default", std::nullopt, L"", L""},
        {"no local application data, an override", L"E:\\p", L"", L"E:\\p"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(chosen_profile_folder(row.override_folder, row.local_app_data), row.expected) << row.name;
    }
}

std::wstring temporary_folder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, path);
    // The process id keeps simultaneous runs apart. GetTempPathW's path ends in a backslash, so
    // the name follows directly.
    return std::wstring(path, length) + L"tarnix_profile_folder_test_" + std::to_wstring(GetCurrentProcessId());
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so a missing path must
    // be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(ProfileFolder, MadeWithTheFoldersAboveIt) {
    const std::wstring root = temporary_folder();
    const std::wstring folder = root + L"\\a\\b\\profile";
    SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", folder.c_str());
    Result<std::wstring> prepared = prepare_profile_folder();
    ASSERT_TRUE(prepared) << prepared.error().links.front();
    EXPECT_EQ(prepared.value(), folder);
    EXPECT_TRUE(is_folder(folder));
    // Made again: it is there already.
    EXPECT_TRUE(prepare_profile_folder());
    // The probe leaves nothing behind.
    EXPECT_TRUE(RemoveDirectoryW(folder.c_str())) << GetLastError();
    // RemoveDirectoryW takes only empty folders, so the chain is undone from the inside out.
    RemoveDirectoryW((root + L"\\a\\b").c_str());
    RemoveDirectoryW((root + L"\\a").c_str());
    RemoveDirectoryW(root.c_str());
    // Null removes the variable instead of leaving it empty.
    SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", nullptr);
}

TEST(ProfileFolder, UnderAFileIsReportedWithTheOsError) {
    const std::wstring root = temporary_folder();
    CreateDirectoryW(root.c_str(), nullptr);
    const std::wstring file = root + L"\\plain file";
    HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    // The file was opened without sharing; left open, it could cause a sharing error instead of
    // the one wanted here.
    CloseHandle(made);
    // Two obstacles: the profile path is itself a file, and the folder above it is one.
    for (const std::wstring& folder : {file, file + L"\\profile"}) {
        SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", folder.c_str());
        Result<std::wstring> prepared = prepare_profile_folder();
        ASSERT_FALSE(prepared);
        const std::vector<std::string>& links = prepared.error().links;
        ASSERT_EQ(links.size(), 2u);
        // The first link names the folder, the second the system's cause, of which only the code's
        // form is checked because the wording varies.
        EXPECT_EQ(links[0], "cannot use the web view's profile folder " + wtf8_from_utf16(folder));
        EXPECT_NE(links[1].find("(os error "), std::string::npos) << links[1];
    }
    SetEnvironmentVariableW(L"WEBVIEW2_USER_DATA_FOLDER", nullptr);
    DeleteFileW(file.c_str());
    RemoveDirectoryW(root.c_str());
}

}  // namespace
