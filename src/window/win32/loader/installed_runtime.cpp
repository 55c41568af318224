// Facts of the search, as Microsoft's WebView2Loader.dll performs it (seen
// under Wine with its x64 build 1.0.3415: it needed nothing but the value
// "EBWebView" under the ClientState key of a channel, read through the
// 32-bit view; it skipped a folder named below its minimum version, and a
// folder or client DLL that is missing, going on to the next place; it
// searched channel by channel, HKLM before HKCU within each) and as
// webview/webview describes it (MIT, core/include/webview/detail/platform/
// windows/webview2/loader.hh): the key
// SOFTWARE\Microsoft\EdgeUpdate\ClientState\{channel's application id}, the
// value's last path component is the runtime version, and the runtime's
// client is EBWebView\x64\EmbeddedBrowserWebView.dll below it.
#include "window/win32/loader/installed_runtime.h"

#include "window/win32/loader/registry_text.h"
#include "window/win32/loader/runtime_version.h"

namespace {

// By ReleaseChannel: the Evergreen runtime, then Edge Beta, Dev and Canary,
// which carry the same client.
constexpr const wchar_t* channel_ids[] = {
    L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",
    L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",
    L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}",
};

std::wstring_view last_component(std::wstring_view folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
    const std::size_t separator = folder.find_last_of(L"\\/");
    return separator == std::wstring_view::npos ? folder : folder.substr(separator + 1);
}

}  // namespace

std::vector<RuntimeKey> runtime_keys(std::span<const ReleaseChannel> channels) {
    std::vector<RuntimeKey> keys;
    for (ReleaseChannel channel : channels) {
        const std::wstring subkey =
            std::wstring(L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\") + channel_ids[static_cast<int>(channel)];
        keys.push_back({HKEY_LOCAL_MACHINE, subkey});
        keys.push_back({HKEY_CURRENT_USER, subkey});
    }
    return keys;
}

std::wstring runtime_client_dll(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder + L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

std::vector<InstalledRuntime> installed_runtimes(std::span<const RuntimeKey> keys, std::wstring_view minimum) {
    std::vector<InstalledRuntime> found;
    for (const RuntimeKey& key : keys) {
        std::optional<std::wstring> folder =
            read_registry_text(key.root, key.subkey.c_str(), L"EBWebView", KEY_WOW64_32KEY);
        if (!folder || folder->empty()) continue;
        const std::wstring_view version = last_component(*folder);
        if (!runtime_version_at_least(version, minimum)) continue;
        found.push_back(InstalledRuntime{runtime_client_dll(*folder), std::wstring(version)});
    }
    return found;
}
