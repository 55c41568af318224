// The search for an installed WebView2 runtime, for when WebView2Loader.dll
// is not beside the program.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "window/win32/loader/loader_overrides.h"

// One place an installer records a runtime's folder.
struct RuntimeKey {
    HKEY root;
    std::wstring subkey;  // holds the text value "EBWebView"
};

struct InstalledRuntime {
    std::wstring client_dll;  // {folder}\EBWebView\x64\EmbeddedBrowserWebView.dll
    std::wstring version;     // the folder's last component
};

// Where the installers of `channels` record their runtime, in the order
// searched: channel by channel, the machine-wide install before the user's.
std::vector<RuntimeKey> runtime_keys(std::span<const ReleaseChannel> channels);

// The runtimes recorded under `keys` (read in the 32-bit registry view), in
// the order of the keys: a missing value, or a folder that is no version or
// names one below `minimum`, is left out. Whether the client is really there
// is for the caller to find out, moving on to the next when it is not.
std::vector<InstalledRuntime> installed_runtimes(std::span<const RuntimeKey> keys, std::wstring_view minimum);

// {folder}\EBWebView\x64\EmbeddedBrowserWebView.dll
std::wstring runtime_client_dll(std::wstring folder);
