#include "window/win32/webview2_loader.h"

LoaderEntry find_webview2_loader() {
    static const LoaderEntry entry = [] {
        HMODULE loader = LoadLibraryW(L"WebView2Loader.dll");
        if (loader == nullptr) return LoaderEntry{nullptr, HRESULT_FROM_WIN32(GetLastError())};
        auto create = reinterpret_cast<webview2::CreateEnvironmentWithOptions>(
            reinterpret_cast<void*>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
        if (create == nullptr) return LoaderEntry{nullptr, HRESULT_FROM_WIN32(GetLastError())};
        return LoaderEntry{create, S_OK};
    }();
    return entry;
}
