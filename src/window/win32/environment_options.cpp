/*
 * Builds the options object that WebView2 reads when an environment is created.
 * make_environment_options fills the fields, and the runtime fetches them through the getters in
 * options_vtbl. Text crosses this border only as copies: hand_out allocates one for the caller and
 * take stores one in the object, so neither side depends on the other's memory.
 */
#include "window/win32/environment_options.h"

#include <objbase.h>

#include <cstring>

#include "window/win32/com/com_object.h"

namespace {

using webview2::ICoreWebView2EnvironmentOptions;

// The object behind the interface pointer. The strings belong to it and live until its last
// reference is released.
struct EnvironmentOptions {
    ICoreWebView2EnvironmentOptions com;
    ULONG refs;
    std::wstring browser_arguments;
    std::wstring language;
    std::wstring target_version;
    BOOL allow_single_sign_on;
    static constexpr const GUID& iid = webview2::iid_environment_options;
};

EnvironmentOptions* options_of(ICoreWebView2EnvironmentOptions* self) {
    return com_object::object_of<EnvironmentOptions>(self);
}

// Strings handed out are the caller's, freed with CoTaskMemFree.
HRESULT hand_out(const std::wstring& text, LPWSTR* value) {
    if (value == nullptr) return E_POINTER;
    // One more character is counted for the terminating zero: "de" needs (2 + 1) * 2 = 6 bytes
    // with Windows' two-byte wchar_t. An empty field thus yields an allocated empty string, not
    // null.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*value == nullptr) return E_OUTOFMEMORY;
    std::memcpy(*value, text.c_str(), bytes);
    return S_OK;
}

HRESULT take(std::wstring& field, LPCWSTR value) {
    // Null is stored as empty text, since a std::wstring cannot be assigned from a null pointer.
    field = value != nullptr ? value : L"";
    return S_OK;
}

HRESULT STDMETHODCALLTYPE get_arguments(ICoreWebView2EnvironmentOptions* self, LPWSTR* value) {
    return hand_out(options_of(self)->browser_arguments, value);
}
HRESULT STDMETHODCALLTYPE put_arguments(ICoreWebView2EnvironmentOptions* self, LPCWSTR value) {
    return take(options_of(self)->browser_arguments, value);
}
HRESULT STDMETHODCALLTYPE get_language(ICoreWebView2EnvironmentOptions* self, LPWSTR* value) {
    return hand_out(options_of(self)->language, value);
}
HRESULT STDMETHODCALLTYPE put_language(ICoreWebView2EnvironmentOptions* self, LPCWSTR value) {
    return take(options_of(self)->language, value);
}
HRESULT STDMETHODCALLTYPE get_target_version(ICoreWebView2EnvironmentOptions* self, LPWSTR* value) {
    return hand_out(options_of(self)->target_version, value);
}
HRESULT STDMETHODCALLTYPE put_target_version(ICoreWebView2EnvironmentOptions* self, LPCWSTR value) {
    return take(options_of(self)->target_version, value);
}
HRESULT STDMETHODCALLTYPE get_single_sign_on(ICoreWebView2EnvironmentOptions* self, BOOL* allow) {
    // A null output pointer is reported as E_POINTER, the same as in hand_out.
    if (allow == nullptr) return E_POINTER;
    *allow = options_of(self)->allow_single_sign_on;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE put_single_sign_on(ICoreWebView2EnvironmentOptions* self, BOOL allow) {
    options_of(self)->allow_single_sign_on = allow;
    return S_OK;
}

// The runtime calls by position, so the getters and setters must stay in the order of the
// interface's slots, with the three IUnknown functions first.
constexpr webview2::ICoreWebView2EnvironmentOptionsVtbl options_vtbl = {
    {com_object::query_interface<EnvironmentOptions, ICoreWebView2EnvironmentOptions>,
     com_object::add_ref<EnvironmentOptions, ICoreWebView2EnvironmentOptions>,
     com_object::release<EnvironmentOptions, ICoreWebView2EnvironmentOptions>},
    get_arguments,
    put_arguments,
    get_language,
    put_language,
    get_target_version,
    put_target_version,
    get_single_sign_on,
    put_single_sign_on,
};

}  // namespace

ICoreWebView2EnvironmentOptions* make_environment_options(std::wstring browser_arguments, std::wstring language) {
    // The count of 1 is handed to the caller, who must release it when done. The version is set
    // here because the runtime reads it to judge whether the installed browser is recent enough,
    // and single sign-on starts switched off.
    auto* options = new EnvironmentOptions{{&options_vtbl}, 1, std::move(browser_arguments), std::move(language),
                                           target_compatible_browser_version, FALSE};
    return &options->com;
}
