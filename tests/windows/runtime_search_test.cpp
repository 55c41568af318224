// The search for an installed WebView2 runtime, over registry keys of the
// test's own (the order of the places, versions below the minimum skipped,
// the folder's last component as the version) and in this Wine prefix, which
// has no runtime: the loader's own answer for that case.
#include "window/win32/installed_runtime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "window/win32/runtime_version.h"
#include "window/win32/webview2_loader.h"

namespace {

TEST(RuntimeVersion, OrderAndForm) {
    struct Case {
        const wchar_t* text;
        bool at_least;  // against 86.0.616.0
    };
    const Case cases[] = {
        {L"86.0.616.0", true},     {L"86.0.616.1", true},     {L"86.0.617.0", true},
        {L"87.0.0.0", true},       {L"120.0.2210.91", true},  {L"86.0.615.999", false},
        {L"85.9.9999.9999", false}, {L"80.0.100.0", false},   {L"86.1.0.0", true},
        {L"86.0.616", false},      {L"86.0.616.0.1", false},  {L"", false},
        {L"86..616.0", false},     {L"86.0.616.0 ", false},   {L"v86.0.616.0", false},
        {L"86.0.616.x", false},    {L"99999999999.0.0.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runtime_version_at_least(c.text, L"86.0.616.0"), c.at_least)
            << std::string(c.text, c.text + wcslen(c.text));
    }
    EXPECT_EQ(parse_runtime_version(L"120.0.2210.91"), (RuntimeVersion{120, 0, 2210, 91}));
}

// Two places of the test's own, removed again at the end.
struct TestKeys {
    std::wstring first = L"Software\\tarnix_test\\runtime_search\\first";
    std::wstring second = L"Software\\tarnix_test\\runtime_search\\second";
    RuntimeKey keys[2] = {{HKEY_CURRENT_USER, first.c_str()}, {HKEY_CURRENT_USER, second.c_str()}};

    TestKeys() { clear(); }
    ~TestKeys() { clear(); }
    static void clear() {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\tarnix_test\\runtime_search");
        HKEY view = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &view) ==
            ERROR_SUCCESS) {
            RegDeleteTreeW(view, L"tarnix_test\\runtime_search");
            RegCloseKey(view);
        }
    }
    // Written through the 32-bit view, where the installer writes.
    static void set(const std::wstring& subkey, const wchar_t* folder) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (folder != nullptr) {
            RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                           static_cast<DWORD>((wcslen(folder) + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
    }
};

TEST(InstalledRuntime, FirstPlaceWithARecentEnoughRuntimeWins) {
    struct Case {
        const char* name;
        const wchar_t* first;   // null: no value there
        const wchar_t* second;
        const wchar_t* client_dll;  // null: nothing found
        const wchar_t* version;
    };
    const Case cases[] = {
        {"first place wins", L"C:\\rt\\a\\120.0.2210.91", L"C:\\rt\\b\\130.0.1.0",
         L"C:\\rt\\a\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", L"120.0.2210.91"},
        {"too old first: the second", L"C:\\rt\\a\\80.0.100.0", L"C:\\rt\\b\\86.0.616.0",
         L"C:\\rt\\b\\86.0.616.0\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", L"86.0.616.0"},
        {"no value first: the second", nullptr, L"C:\\rt\\b\\100.0.1185.36",
         L"C:\\rt\\b\\100.0.1185.36\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", L"100.0.1185.36"},
        {"trailing separator", L"C:\\rt\\a\\120.0.2210.91\\", nullptr,
         L"C:\\rt\\a\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll", L"120.0.2210.91"},
        {"both too old", L"C:\\rt\\a\\80.0.100.0", L"C:\\rt\\b\\86.0.615.0", nullptr, nullptr},
        {"folder not named by a version", L"C:\\rt\\current", nullptr, nullptr, nullptr},
        {"empty value", L"", nullptr, nullptr, nullptr},
        {"nothing recorded", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        TestKeys places;
        if (c.first != nullptr) TestKeys::set(places.first, c.first);
        if (c.second != nullptr) TestKeys::set(places.second, c.second);
        const std::optional<InstalledRuntime> found = find_installed_runtime(places.keys, L"86.0.616.0");
        if (c.client_dll == nullptr) {
            EXPECT_FALSE(found.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << c.name;
        EXPECT_EQ(found->client_dll, c.client_dll) << c.name;
        EXPECT_EQ(found->version, c.version) << c.name;
    }
}

TEST(InstalledRuntime, EvergreenPlacesAreTheMachineThenTheUser) {
    const std::span<const RuntimeKey> keys = evergreen_runtime_keys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(keys[1].root, HKEY_CURRENT_USER);
    for (const RuntimeKey& key : keys) {
        EXPECT_STREQ(key.subkey,
                     L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}");
    }
}

// This prefix has neither WebView2Loader.dll beside the test nor a runtime.
TEST(InstalledRuntime, NothingFoundIsTheLoadersFileNotFound) {
    const EnvironmentStart started = start_environment_creation(nullptr, nullptr);
    EXPECT_FALSE(started.called);
    EXPECT_EQ(started.result, HRESULT(0x80070002));
}

}  // namespace
