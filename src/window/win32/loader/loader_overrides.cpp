// Facts of the overrides, as Microsoft documents them for its loader (the
// loader's CreateCoreWebView2EnvironmentWithOptions) and as its x64 build
// 1.0.3415 was seen to read them under Wine with our stand-in runtime:
// - each setting on its own: its variable when set and not empty, else its
//   policy value; HKLM is searched before HKCU, and under each the value named
//   by the .exe's file name (any case) before the value "*", which the user
//   data folder ignores; REG_SZ and REG_DWORD both count;
// - the search kind comes from WEBVIEW2_CHANNEL_SEARCH_KIND or the policy
//   ChannelSearchKind when either is given, else from the older
//   WEBVIEW2_RELEASE_CHANNEL_PREFERENCE or ReleaseChannelPreference; only "1"
//   puts the least stable channel first;
// - WEBVIEW2_RELEASE_CHANNELS lists channel numbers separated by commas,
//   leading blanks allowed; an entry that is no channel counts as stable.
// The additional browser arguments are no business of the loader: it hands
// the options on unchanged, whatever WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS or
// its policy say (the runtime reads those itself). The process has no
// application user model ID of its own, so that form of the name is not read.
#include "window/win32/loader/loader_overrides.h"

#include <algorithm>

#include "window/win32/loader/registry_text.h"

namespace {

constexpr wchar_t policy_root[] = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";

std::optional<std::wstring> variable_text(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) return std::nullopt;  // unset or empty: no override
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

std::optional<std::wstring> policy_value(HKEY root, const std::wstring& key, const std::wstring& name) {
    if (std::optional<std::wstring> text = read_registry_text(root, key.c_str(), name.c_str(), 0)) return text;
    DWORD number = 0;
    DWORD bytes = sizeof number;
    if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &number, &bytes) == ERROR_SUCCESS) {
        return std::to_wstring(number);
    }
    return std::nullopt;
}

std::optional<std::wstring> policy_override(const wchar_t* policy, std::wstring_view program, bool for_every_program) {
    const std::wstring key = std::wstring(policy_root) + policy;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        std::optional<std::wstring> value = policy_value(root, key, std::wstring(program));
        if (!value && for_every_program) value = policy_value(root, key, L"*");
        if (value && !value->empty()) return value;
    }
    return std::nullopt;
}

// 0 to 3 after optional blanks; anything else is no channel.
std::optional<ReleaseChannel> channel_number(std::wstring_view part) {
    while (!part.empty() && (part.front() == L' ' || part.front() == L'\t')) part.remove_prefix(1);
    if (part.size() != 1 || part[0] < L'0' || part[0] > L'3') return std::nullopt;
    return static_cast<ReleaseChannel>(part[0] - L'0');
}

}  // namespace

std::optional<std::wstring> loader_override(const wchar_t* variable, const wchar_t* policy, std::wstring_view program,
                                            bool for_every_program) {
    if (std::optional<std::wstring> value = variable_text(variable)) return value;
    return policy_override(policy, program, for_every_program);
}

std::vector<ReleaseChannel> release_channels(std::optional<std::wstring_view> text, bool least_stable_first) {
    bool named[4] = {!text, !text, !text, !text};
    for (std::wstring_view rest = text.value_or(L""); text;) {
        const std::size_t comma = rest.find(L',');
        const std::optional<ReleaseChannel> channel = channel_number(rest.substr(0, comma));
        named[static_cast<int>(channel.value_or(ReleaseChannel::stable))] = true;
        if (comma == std::wstring_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    std::vector<ReleaseChannel> order;
    for (int number = 0; number < 4; ++number) {
        if (named[number]) order.push_back(static_cast<ReleaseChannel>(number));
    }
    if (least_stable_first) std::reverse(order.begin(), order.end());
    return order;
}

LoaderOverrides read_loader_overrides(std::wstring_view program) {
    LoaderOverrides overrides;
    overrides.browser_folder =
        loader_override(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"BrowserExecutableFolder", program, true).value_or(L"");
    overrides.user_data_folder =
        loader_override(L"WEBVIEW2_USER_DATA_FOLDER", L"UserDataFolder", program, false).value_or(L"");
    std::optional<std::wstring> kind = loader_override(L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"ChannelSearchKind", program, true);
    if (!kind) kind = loader_override(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"ReleaseChannelPreference", program, true);
    const std::optional<std::wstring> channels =
        loader_override(L"WEBVIEW2_RELEASE_CHANNELS", L"ReleaseChannels", program, true);
    overrides.channels = release_channels(channels ? std::optional<std::wstring_view>(*channels) : std::nullopt,
                                          kind == L"1");
    return overrides;
}
