/*
 * Looks up the user's UI language identifier and converts it to a locale name.
 */
#include "window/win32/ui_language.h"

#include <windows.h>

std::wstring user_ui_language() {
    wchar_t name[32] = {};
    LCIDToLocaleName(GetUserDefaultUILanguage(), name, 32, LOCALE_ALLOW_NEUTRAL_NAMES);
    name[31] = L'\0';
    return std::wstring(name);
}
