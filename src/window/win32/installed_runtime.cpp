// Facts of the search, as Microsoft's WebView2Loader.dll performs it (seen
// under Wine with its x64 build: it needed nothing but the value "EBWebView"
// under the ClientState key of the stable channel, read through the 32-bit
// view, and skipped a folder named below its minimum version) and as
// webview/webview describes it (MIT, core/include/webview/detail/platform/
// windows/webview2/loader.hh): the key
// SOFTWARE\Microsoft\EdgeUpdate\ClientState\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5},
// HKLM before HKCU, the value's last path component is the runtime version,
// and the runtime's client is EBWebView\x64\EmbeddedBrowserWebView.dll below it.
#include "window/win32/installed_runtime.h"

#include "window/win32/registry_text.h"
#include "window/win32/runtime_version.h"

namespace {

constexpr wchar_t stable_channel_key[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

const RuntimeKey evergreen_keys[] = {
    {HKEY_LOCAL_MACHINE, stable_channel_key},
    {HKEY_CURRENT_USER, stable_channel_key},
};

std::wstring_view last_component(std::wstring_view folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
    const std::size_t separator = folder.find_last_of(L"\\/");
    return separator == std::wstring_view::npos ? folder : folder.substr(separator + 1);
}

}  // namespace

std::span<const RuntimeKey> evergreen_runtime_keys() { return evergreen_keys; }

std::optional<InstalledRuntime> find_installed_runtime(std::span<const RuntimeKey> keys, std::wstring_view minimum) {
    for (const RuntimeKey& key : keys) {
        std::optional<std::wstring> folder = read_registry_text(key.root, key.subkey, L"EBWebView", KEY_WOW64_32KEY);
        if (!folder || folder->empty()) continue;
        const std::wstring_view version = last_component(*folder);
        if (!runtime_version_at_least(version, minimum)) continue;
        std::wstring client_dll = *folder;
        if (client_dll.back() != L'\\' && client_dll.back() != L'/') client_dll += L'\\';
        client_dll += L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
        return InstalledRuntime{std::move(client_dll), std::wstring(version)};
    }
    return std::nullopt;
}
