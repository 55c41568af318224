/*
 * Gives a window a dark or light frame to match the user's setting, through system functions found
 * at run time. allow_dark_frames_for_process opts the process in, and apply_frame_colour_mode then
 * handles one window: it gathers the theme value, the system's preference and high contrast, lets
 * frame_should_be_dark decide, and passes the result on by the means that suits the Windows build.
 * Both do nothing when the uxtheme export for allowing dark windows is absent.
 */
#include "window/win32/dark_frame.h"

namespace {

// uxtheme.dll exports without names, from Windows 10 1809 (build 17763).
constexpr WORD ordinal_should_apps_use_dark_mode = 132;
constexpr WORD ordinal_allow_dark_mode_for_window = 133;
constexpr WORD ordinal_set_preferred_app_mode = 135;  // AllowDarkModeForApp before build 18362
constexpr WORD ordinal_refresh_immersive_color_policy = 104;
constexpr int preferred_app_mode_allow_dark = 1;

template <class Function>
Function uxtheme_export(WORD ordinal) {
    // The library is never freed, so the function pointers returned stay valid for the life of the
    // process. The search is limited to System32, which keeps a uxtheme.dll beside the program
    // from being loaded instead.
    static HMODULE uxtheme = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (uxtheme == nullptr) return nullptr;
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(uxtheme, MAKEINTRESOURCEA(ordinal))));
}

DWORD windows_build() {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return 0;
    // RtlGetVersion reports the real build, whereas GetVersionEx answers according to the
    // program's manifest. Every failure here yields 0, which frame_mode_carrier_for_build treats
    // as an old build.
    auto get_version = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (get_version == nullptr) return 0;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (get_version(&info) != 0) return 0;
    return info.dwBuildNumber;
}

bool dark_frames_supported() {
    static const bool supported = uxtheme_export<void*>(ordinal_allow_dark_mode_for_window) != nullptr;
    return supported;
}

std::optional<DWORD> apps_use_light_theme() {
    DWORD value = 0;
    DWORD size = sizeof value;
    // RRF_RT_REG_DWORD makes a value of another type fail like a missing one, so the caller falls
    // back to the system's preference.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

bool system_prefers_dark() {
    using ShouldAppsUseDarkMode = BOOLEAN(WINAPI*)();
    auto should = uxtheme_export<ShouldAppsUseDarkMode>(ordinal_should_apps_use_dark_mode);
    return should != nullptr && should();
}

bool high_contrast_on() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void set_dwm_attribute(HWND window, DWORD attribute, BOOL value) {
    using DwmSetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    static HMODULE dwmapi = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (dwmapi == nullptr) return;
    auto set = reinterpret_cast<DwmSetWindowAttributeFunction>(
        reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmSetWindowAttribute")));
    if (set != nullptr) set(window, attribute, &value, sizeof value);
}

}  // namespace

bool frame_should_be_dark(std::optional<DWORD> light_theme, bool prefers_dark, bool high_contrast) {
    // High contrast wins over both other inputs. Otherwise a stored 0 gives dark and a stored 1
    // gives light, whatever prefers_dark says; prefers_dark counts only when no value could be
    // read.
    if (high_contrast) return false;
    return light_theme ? *light_theme == 0 : prefers_dark;
}

// Each bound is the first build of the next range: 17762 gives the window property, 17763 and
// 18985 give attribute 19, and 18986 gives attribute 20.
FrameModeCarrier frame_mode_carrier_for_build(DWORD build) {
    if (build < 17763) return FrameModeCarrier::window_property;
    if (build < 18986) return FrameModeCarrier::dwm_attribute_19;
    return FrameModeCarrier::dwm_attribute_20;
}

void allow_dark_frames_for_process() {
    static bool done = false;
    if (done || !dark_frames_supported()) return;
    done = true;
    using SetPreferredAppMode = int(WINAPI*)(int mode);
    using RefreshPolicy = void(WINAPI*)();
    // The mode is set before the refresh, so that the refreshed policy already takes it into
    // account.
    if (auto set_mode = uxtheme_export<SetPreferredAppMode>(ordinal_set_preferred_app_mode)) {
        set_mode(preferred_app_mode_allow_dark);
    }
    if (auto refresh = uxtheme_export<RefreshPolicy>(ordinal_refresh_immersive_color_policy)) refresh();
}

void apply_frame_colour_mode(HWND window) {
    if (!dark_frames_supported()) return;
    using AllowDarkModeForWindow = BOOL(WINAPI*)(HWND, BOOL);
    if (auto allow = uxtheme_export<AllowDarkModeForWindow>(ordinal_allow_dark_mode_for_window)) allow(window, TRUE);

    // The mode is read afresh on each call, so calling again after a theme change applies the new
    // one.
    const BOOL dark = frame_should_be_dark(apps_use_light_theme(), system_prefers_dark(), high_contrast_on());
    switch (frame_mode_carrier_for_build(windows_build())) {
    case FrameModeCarrier::window_property:
        SetPropW(window, L"UseImmersiveDarkModeColors", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dark)));
        break;
    case FrameModeCarrier::dwm_attribute_19: set_dwm_attribute(window, 19, dark); break;
    case FrameModeCarrier::dwm_attribute_20: set_dwm_attribute(window, 20, dark); break;
    }
}
