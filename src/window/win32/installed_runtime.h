// The search for an installed Evergreen WebView2 runtime, for when
// WebView2Loader.dll is not beside the program.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

// One place the runtime's installer records its folder.
struct RuntimeKey {
    HKEY root;
    const wchar_t* subkey;  // holds the text value "EBWebView"
};

struct InstalledRuntime {
    std::wstring client_dll;  // {folder}\EBWebView\x64\EmbeddedBrowserWebView.dll
    std::wstring version;     // the folder's last component
};

// Where the Evergreen installer records the stable runtime, in the order
// searched: the machine-wide install, then the user's own.
std::span<const RuntimeKey> evergreen_runtime_keys();

// The first of `keys` (read in the 32-bit registry view) whose "EBWebView"
// folder is named by a version at or above `minimum`; a missing value, or a
// folder that is no version or too old, moves on to the next key.
std::optional<InstalledRuntime> find_installed_runtime(std::span<const RuntimeKey> keys, std::wstring_view minimum);
