// A WebView2Loader.dll of the tests' own: it records that it was called and
// fails with E_NOTIMPL. Beside the program it must be used; in the current
// folder or on PATH it must not be.
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browser_folder, PCWSTR user_data_folder, void*, void*) {
    wchar_t path[1024];
    const DWORD length = GetEnvironmentVariableW(L"TARNIX_STANDIN_LOG", path, 1024);
    if (length > 0 && length < 1024) {
        HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // The user data folder as given, in UTF-8.
        std::string folder = "null";
        if (user_data_folder != nullptr) {
            char text[1024] = {};
            WideCharToMultiByte(CP_UTF8, 0, user_data_folder, -1, text, sizeof text - 1, nullptr, nullptr);
            folder = std::string("\"") + text + "\"";
        }
        const std::string line = std::string("WebView2Loader.dll CreateCoreWebView2EnvironmentWithOptions ") +
                                 (browser_folder == nullptr ? "null" : "folder") + " " + folder + "\n";
        DWORD written = 0;
        WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
        CloseHandle(file);
    }
    return E_NOTIMPL;
}
