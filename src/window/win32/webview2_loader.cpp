// The runtime's client exports CreateWebViewEnvironmentWithOptionsInternal,
// which Microsoft does not document; its parameters, as webview/webview (MIT,
// core/include/webview/detail/platform/windows/webview2/loader.hh) and other
// open WebView2 hosts declare them and as Microsoft's x64 loader was seen to
// call it under Wine: (bool, runtime type: 0 for an installed runtime,
// 1 for a fixed-version one; the user data folder as the caller gave it; the
// options; the completion handler). That loader passes true first, and calls
// once more when the first call fails, reporting the second result.
#include "window/win32/webview2_loader.h"

#include "window/win32/environment_options.h"
#include "window/win32/installed_runtime.h"

namespace {

using namespace webview2;

using CreateInternal = HRESULT(STDMETHODCALLTYPE*)(bool, int runtime_type, PCWSTR user_data_folder,
                                                   IUnknown* options,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

constexpr int runtime_type_installed = 0;
constexpr wchar_t user_data_folder[] = L"";

template <class Function>
Function module_export(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Only from the program's own folder: never the current directory or PATH,
// where a planted DLL could lie.
HMODULE loader_beside_program() {
    static const HMODULE loader =
        LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    return loader;
}

EnvironmentStart through_loader(HMODULE loader, ICoreWebView2EnvironmentOptions* options,
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    auto create = module_export<CreateEnvironmentWithOptions>(loader, "CreateCoreWebView2EnvironmentWithOptions");
    if (create == nullptr) return {false, HRESULT_FROM_WIN32(GetLastError())};
    return {true, create(nullptr, user_data_folder, options, handler)};
}

EnvironmentStart through_runtime(ICoreWebView2EnvironmentOptions* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    const std::optional<InstalledRuntime> runtime =
        find_installed_runtime(evergreen_runtime_keys(), target_compatible_browser_version);
    if (!runtime) return {false, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)};
    // Its own folder first for the client's dependencies; kept for the process.
    HMODULE client = LoadLibraryExW(runtime->client_dll.c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (client == nullptr) return {false, HRESULT_FROM_WIN32(GetLastError())};
    auto create = module_export<CreateInternal>(client, "CreateWebViewEnvironmentWithOptionsInternal");
    if (create == nullptr) return {false, HRESULT_FROM_WIN32(GetLastError())};
    auto* options_unknown = reinterpret_cast<IUnknown*>(options);
    HRESULT result = create(true, runtime_type_installed, user_data_folder, options_unknown, handler);
    if (FAILED(result)) result = create(true, runtime_type_installed, user_data_folder, options_unknown, handler);
    return {true, result};
}

}  // namespace

EnvironmentStart start_environment_creation(ICoreWebView2EnvironmentOptions* options,
                                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    if (HMODULE loader = loader_beside_program()) return through_loader(loader, options, handler);
    return through_runtime(options, handler);
}
