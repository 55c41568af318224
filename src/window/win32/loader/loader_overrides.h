// The overrides Microsoft documents for its WebView2 loader, read as that
// loader reads them, for our own loader step: an environment variable first,
// else the policy value in the registry.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The release channels, most stable first, numbered as the overrides name them.
enum class ReleaseChannel { stable = 0, beta = 1, dev = 2, canary = 3 };

struct LoaderOverrides {
    std::wstring browser_folder;    // a fixed-version runtime's folder; empty: search the installed ones
    std::wstring user_data_folder;  // handed on as given; empty: the runtime's default
    std::vector<ReleaseChannel> channels;  // the order in which the installed channels are searched
};

// One override: the variable WEBVIEW2_<...> when set and not empty, else the
// value named `program` (the .exe's file name), else "*" (unless
// `for_every_program` is false), under
// Software\Policies\Microsoft\Edge\WebView2\<policy>, HKLM before HKCU.
std::optional<std::wstring> loader_override(const wchar_t* variable, const wchar_t* policy, std::wstring_view program,
                                            bool for_every_program);

// Every override for the program whose file name is `program`.
LoaderOverrides read_loader_overrides(std::wstring_view program);

// The channels named by a release-channels text ("0,2": stable and dev), in
// the order of the search kind (least stable first when `least_stable_first`).
// A part that is no channel number counts as stable; no text: every channel.
std::vector<ReleaseChannel> release_channels(std::optional<std::wstring_view> text, bool least_stable_first);
