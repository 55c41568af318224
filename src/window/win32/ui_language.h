// The web view's UI language: the name of the user's default UI language.
#pragma once

#include <string>

// GetUserDefaultUILanguage through LCIDToLocaleName (neutral names allowed),
// e.g. L"en-US"; empty when the conversion fails.
std::wstring user_ui_language();
