// The runtime's client exports CreateWebViewEnvironmentWithOptionsInternal
// (bool check_running_instance, int runtime type: 0 for an installed runtime,
// 1 for a fixed-version one; the user data folder; the options; the
// completion handler), as Microsoft's reference describes it and as its x64
// loader 1.0.3415 was seen to call it under Wine. That loader passes true
// first and its own handler in place of the caller's, and calls the runtime
// again at most once for each of two failures, with the same options
// pointer (and no reference of its own to them):
// - the call itself fails: called once more at once, and that second result
//   is the result;
// - a call succeeded and its completion reports a failure (whatever the
//   failure): called once more from inside that completion; the caller sees
//   only the second call's completion, or, when the second call itself fails,
//   a completion with that failure and no environment.
// Our own loader step does the same, also in taking no reference to the
// options: the caller keeps them until the completion has arrived, and the
// stand-in runtime's tests check that without Microsoft's DLL.
#include "window/win32/loader/webview2_loader.h"

#include <shlwapi.h>

#include <string>

#include "window/win32/com/com_object.h"
#include "window/win32/loader/installed_runtime.h"
#include "window/win32/loader/loader_overrides.h"
#include "window/win32/loader/runtime_version.h"

namespace {

using namespace webview2;

using CreateInternal = HRESULT(STDMETHODCALLTYPE*)(bool, int runtime_type, PCWSTR user_data_folder,
                                                   IUnknown* options,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

constexpr int runtime_type_installed = 0;
constexpr int runtime_type_fixed_version = 1;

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
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                                const std::wstring& user_data_folder) {
    auto create = module_export<CreateEnvironmentWithOptions>(loader, "CreateCoreWebView2EnvironmentWithOptions");
    if (create == nullptr) return {false, HRESULT_FROM_WIN32(GetLastError())};
    return {true, create(nullptr, user_data_folder.c_str(), options, handler)};
}

// The handler the runtime gets: calls the runtime once more after a failed
// completion, and passes the final completion on to the program's handler.
struct RetryingHandler {
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler com;
    ULONG refs;
    CreateInternal create;
    int runtime_type;
    std::wstring user_data_folder;
    ICoreWebView2EnvironmentOptions* options;                               // the caller's, no reference
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler;  // the program's, one reference
    bool retried;
    static constexpr const GUID& iid = iid_environment_completed_handler;

    ~RetryingHandler() { release(handler); }
};

HRESULT call_runtime(RetryingHandler* retrying) {
    return retrying->create(true, retrying->runtime_type, retrying->user_data_folder.c_str(),
                            reinterpret_cast<IUnknown*>(retrying->options), &retrying->com);
}

HRESULT STDMETHODCALLTYPE retrying_completed(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* self,
                                             HRESULT error, ICoreWebView2Environment* environment) {
    auto* retrying = com_object::object_of<RetryingHandler>(self);
    if (FAILED(error) && !retrying->retried) {
        retrying->retried = true;
        error = call_runtime(retrying);
        if (SUCCEEDED(error)) return S_OK;  // its own completion follows
        environment = nullptr;
    }
    return retrying->handler->lpVtbl->Invoke(retrying->handler, error, environment);
}

constexpr ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandlerVtbl retrying_vtbl = {
    {com_object::query_interface<RetryingHandler, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>,
     com_object::add_ref<RetryingHandler, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>,
     com_object::release<RetryingHandler, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>},
    retrying_completed,
};

std::wstring program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A relative folder is taken from the program's folder, as the loader does.
std::wstring from_program_folder(const std::wstring& program, const std::wstring& folder) {
    if (!PathIsRelativeW(folder.c_str())) return folder;
    return program.substr(0, program.find_last_of(L"\\/") + 1) + folder;
}

// Its own folder first for the client's dependencies; kept for the process.
HMODULE load_client(const std::wstring& client_dll) {
    return LoadLibraryExW(client_dll.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

// The fixed-version runtime an override names, else the first installed
// runtime whose client loads.
HMODULE find_client(const LoaderOverrides& overrides, const std::wstring& program, int& runtime_type) {
    if (!overrides.browser_folder.empty()) {
        runtime_type = runtime_type_fixed_version;
        return load_client(runtime_client_dll(from_program_folder(program, overrides.browser_folder)));
    }
    runtime_type = runtime_type_installed;
    const std::vector<RuntimeKey> keys = runtime_keys(overrides.channels);
    for (const InstalledRuntime& runtime : installed_runtimes(keys, target_compatible_browser_version)) {
        if (HMODULE client = load_client(runtime.client_dll)) return client;
    }
    return nullptr;
}

EnvironmentStart through_runtime(ICoreWebView2EnvironmentOptions* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                                 const std::wstring& user_data_folder) {
    const std::wstring program = program_path();
    const LoaderOverrides overrides = read_loader_overrides(program.substr(program.find_last_of(L"\\/") + 1));
    int runtime_type = runtime_type_installed;
    HMODULE client = find_client(overrides, program, runtime_type);
    if (client == nullptr) return {false, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)};
    auto create = module_export<CreateInternal>(client, "CreateWebViewEnvironmentWithOptionsInternal");
    if (create == nullptr) return {false, HRESULT_FROM_WIN32(GetLastError())};

    handler->lpVtbl->unknown.AddRef(handler);
    // The overrides name the folder before the caller, as the loader's.
    const std::wstring& folder = overrides.user_data_folder.empty() ? user_data_folder : overrides.user_data_folder;
    auto* retrying = new RetryingHandler{{&retrying_vtbl}, 1, create, runtime_type, folder, options, handler, false};
    HRESULT result = call_runtime(retrying);
    if (FAILED(result)) result = call_runtime(retrying);
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* ours = &retrying->com;
    release(ours);  // the runtime keeps its own while the completion is due
    return {true, result};
}

}  // namespace

EnvironmentStart start_environment_creation(ICoreWebView2EnvironmentOptions* options,
                                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler,
                                            const std::wstring& user_data_folder) {
    if (HMODULE loader = loader_beside_program()) return through_loader(loader, options, handler, user_data_folder);
    return through_runtime(options, handler, user_data_folder);
}
