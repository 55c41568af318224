// The search for an installed WebView2 runtime, over registry keys of the
// test's own (the order of the places, versions below the minimum skipped,
// the folder's last component as the version), the order of the channels'
// places, the reading of the loader's overrides, and in this Wine prefix,
// which has no runtime: the loader's own answer for that case.
#include "window/win32/loader/installed_runtime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "window/win32/loader/loader_overrides.h"
#include "window/win32/loader/runtime_version.h"
#include "window/win32/loader/webview2_loader.h"

namespace {

// Checks the parts of the search for an installed runtime: comparing versions, turning recorded
// folders into client DLL paths, listing the registry places of each channel, and reading the
// overrides that steer the search. Some tests write real keys under HKEY_CURRENT_USER and one sets
// a real environment variable, so they clear these before and after use and rely on nothing else
// touching them meanwhile. The last test runs the search as a whole and expects it to find
// nothing.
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
    // Built from the two strings above, which must therefore be declared first: members are
    // initialized in order of declaration.
    RuntimeKey keys[2] = {{HKEY_CURRENT_USER, first}, {HKEY_CURRENT_USER, second}};

    // Clearing at the start as well removes what an aborted run left behind, which would otherwise
    // be found as a recorded runtime.
    TestKeys() { clear(); }
    ~TestKeys() { clear(); }
    static void clear() {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\tarnix_test\\runtime_search");
        HKEY view = nullptr;
        // RegDeleteTreeW has no parameter for the registry view, so the 32-bit view is reached
        // through a key opened with that flag. Where both views share the key, the second delete
        // finds nothing, and its result is ignored.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &view) ==
            ERROR_SUCCESS) {
            RegDeleteTreeW(view, L"tarnix_test\\runtime_search");
            RegCloseKey(view);
        }
    }
    // Written through the 32-bit view, where the installer writes.
    static void set(const std::wstring& subkey, const wchar_t* folder) {
        HKEY key = nullptr;
        // Missing parent keys are created too. A failed ASSERT leaves only this function, and the
        // calling test goes on.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        if (folder != nullptr) {
            // The size is in bytes and includes the ending null: a folder of 10 characters is
            // written as 22 bytes.
            RegSetValueExW(key, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                           static_cast<DWORD>((wcslen(folder) + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
    }
};

TEST(InstalledRuntime, RecordedRuntimesInTheOrderOfThePlaces) {
    struct Case {
        const char* name;
        const wchar_t* first;   // null: no value there
        const wchar_t* second;
        std::vector<std::wstring> client_dlls;
    };
    // The results keep the order of the places, not of the versions: 120 from the first stays
    // ahead of 130 from the second. The test makes none of these folders, so the paths follow from
    // the recorded text alone.
    const Case cases[] = {
        {"both, in order", L"C:\\rt\\a\\120.0.2210.91", L"C:\\rt\\b\\130.0.1.0",
         {L"C:\\rt\\a\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll",
          L"C:\\rt\\b\\130.0.1.0\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"}},
        {"too old first: the second", L"C:\\rt\\a\\80.0.100.0", L"C:\\rt\\b\\86.0.616.0",
         {L"C:\\rt\\b\\86.0.616.0\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"}},
        {"no value first: the second", nullptr, L"C:\\rt\\b\\100.0.1185.36",
         {L"C:\\rt\\b\\100.0.1185.36\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"}},
        {"trailing separator", L"C:\\rt\\a\\120.0.2210.91\\", nullptr,
         {L"C:\\rt\\a\\120.0.2210.91\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"}},
        {"both too old", L"C:\\rt\\a\\80.0.100.0", L"C:\\rt\\b\\86.0.615.0", {}},
        {"folder not named by a version", L"C:\\rt\\current", nullptr, {}},
        {"empty value", L"", nullptr, {}},
        {"nothing recorded", nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        // A new object for each case empties both places, so a null entry means no value even
        // after a case that wrote one.
        TestKeys places;
        if (c.first != nullptr) TestKeys::set(places.first, c.first);
        if (c.second != nullptr) TestKeys::set(places.second, c.second);
        std::vector<std::wstring> found;
        for (const InstalledRuntime& runtime : installed_runtimes(places.keys, L"86.0.616.0")) {
            found.push_back(runtime.client_dll);
        }
        EXPECT_EQ(found, c.client_dlls) << c.name;
    }
}

// The channels' application ids as the installers record them (Microsoft's
// documentation of the Edge channels and of WebView2's runtime).
TEST(InstalledRuntime, ChannelByChannelTheMachineThenTheUser) {
    const ReleaseChannel channels[] = {ReleaseChannel::canary, ReleaseChannel::stable};
    // Two keys per channel, in the order the channels are given: channel i has its machine key at
    // 2i and its user key at 2i + 1.
    const std::vector<RuntimeKey> keys = runtime_keys(channels);
    const std::wstring client_state = L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\";
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(keys[1].root, HKEY_CURRENT_USER);
    EXPECT_EQ(keys[2].root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(keys[3].root, HKEY_CURRENT_USER);
    EXPECT_EQ(keys[0].subkey, client_state + L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}");
    EXPECT_EQ(keys[1].subkey, keys[0].subkey);
    EXPECT_EQ(keys[2].subkey, client_state + L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}");
    // The other two channels, so that all four ids are checked; index 2 is again the second
    // channel's machine key.
    const ReleaseChannel middle[] = {ReleaseChannel::beta, ReleaseChannel::dev};
    EXPECT_EQ(runtime_keys(middle)[0].subkey, client_state + L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}");
    EXPECT_EQ(runtime_keys(middle)[2].subkey, client_state + L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}");
}

// As Microsoft documents WEBVIEW2_RELEASE_CHANNELS and ChannelSearchKind.
TEST(LoaderOverrides, ReleaseChannelsAndSearchOrder) {
    using enum ReleaseChannel;
    struct Case {
        const wchar_t* text;  // null: no override
        bool least_stable_first;
        std::vector<ReleaseChannel> order;
    };
    // The text selects which channels are searched and the flag alone sets the direction, so 0,2
    // and 2,0 give the same order. Each number is a position in stable, beta, dev, canary;
    // anything else reads as stable, so 5,1 gives stable and beta.
    const Case cases[] = {
        {nullptr, false, {stable, beta, dev, canary}},
        {nullptr, true, {canary, dev, beta, stable}},
        {L"0,2", false, {stable, dev}},
        {L"2,0", false, {stable, dev}},
        {L"0,2", true, {dev, stable}},
        {L"3", false, {canary}},
        {L"5,1", false, {stable, beta}},  // no channel: counts as stable
        {L" 1", false, {beta}},
        {L"1, 0", true, {beta, stable}},
        {L"x", false, {stable}},
    };
    for (const Case& c : cases) {
        // A wstring_view cannot be built from a null pointer, so null is turned into nullopt
        // first.
        const std::optional<std::wstring_view> text =
            c.text ? std::optional<std::wstring_view>(c.text) : std::nullopt;
        EXPECT_EQ(release_channels(text, c.least_stable_first), c.order)
            << (c.text ? std::string(c.text, c.text + wcslen(c.text)) : "none") << " " << c.least_stable_first;
    }
}

// Variable before policy, the program's own value before "*", and "*" not for
// every setting: written into this prefix's HKCU and removed again.
TEST(LoaderOverrides, VariableThenPolicyByProgramThenEveryProgram) {
    // A setting name of the test's own, so the real WebView2 policies of this user stay untouched.
    const wchar_t* key = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\TarnixTestSetting";
    const auto set = [&](const wchar_t* name, const wchar_t* text) {
        HKEY opened = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
        RegCloseKey(opened);
    };
    // The flag decides whether the "*" value may answer when the program has none of its own.
    const auto read = [](bool for_every_program) {
        return loader_override(L"TARNIX_TEST_SETTING", L"TarnixTestSetting", L"tool.exe", for_every_program);
    };
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    SetEnvironmentVariableW(L"TARNIX_TEST_SETTING", nullptr);
    EXPECT_EQ(read(true), std::nullopt);
    set(L"*", L"every");
    EXPECT_EQ(read(true), L"every");
    // The same "*" value is still there, but a setting that may not apply to every program ignores
    // it.
    EXPECT_EQ(read(false), std::nullopt);
    set(L"TOOL.EXE", L"own");
    // The value was written as TOOL.EXE and is asked for as tool.exe: registry value names ignore
    // case. It also wins over "*", which is still present.
    EXPECT_EQ(read(true), L"own");
    EXPECT_EQ(read(false), L"own");
    SetEnvironmentVariableW(L"TARNIX_TEST_SETTING", L"");
    EXPECT_EQ(read(true), L"own");  // empty: not given
    SetEnvironmentVariableW(L"TARNIX_TEST_SETTING", L"variable");
    EXPECT_EQ(read(true), L"variable");
    SetEnvironmentVariableW(L"TARNIX_TEST_SETTING", nullptr);
    // Removes both string values, so that the number written next is the only value left to find.
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    {
        HKEY opened = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr),
                  ERROR_SUCCESS);
        // A policy may also be stored as a number, which is returned as decimal text: 1 becomes
        // "1".
        const DWORD one = 1;
        RegSetValueExW(opened, L"tool.exe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        RegCloseKey(opened);
    }
    EXPECT_EQ(read(true), L"1");
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
}

// This prefix has neither WebView2Loader.dll beside the test nor a runtime.
TEST(InstalledRuntime, NothingFoundIsTheLoadersFileNotFound) {
    const EnvironmentStart started = start_environment_creation(nullptr, nullptr, L"");
    // The failure is reported in the returned result, with called left false.
    EXPECT_FALSE(started.called);
    // This is ERROR_FILE_NOT_FOUND, code 2, in HRESULT form. The cast is needed because the
    // literal is unsigned while HRESULT is signed.
    EXPECT_EQ(started.result, HRESULT(0x80070002));
}

}  // namespace
