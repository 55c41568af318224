// One text value read from the registry.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The REG_SZ value `name` of `root`\`subkey`, opened with `view` added to
// KEY_READ (KEY_WOW64_32KEY for the 32-bit view); nothing when the key or the
// value is missing or holds no text.
std::optional<std::wstring> read_registry_text(HKEY root, const wchar_t* subkey, const wchar_t* name, REGSAM view);
