// The common Save dialog, where the front-end saves a file: it offers the
// front-end's suggested name in the folder the user saved to last in this
// run (at first the user's Downloads folder), and asks before replacing a
// file. Modal: the window's messages go on being served while it is open.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

struct SaveFolder {
    std::wstring last;  // where the last save went; empty before the first
};

// The user's Downloads folder; empty when the system has none.
std::wstring downloads_folder();

// Shows the dialog, owned by `owner`, offering `file_name` (UTF-8, a name the
// host bridge made fit for any system); a name typed without an extension
// gets the offered one. The full path the user chose (its folder becomes
// `folder.last`), or nothing when the dialog was cancelled or could not open.
std::optional<std::wstring> ask_save_path(HWND owner, std::string_view file_name, SaveFolder& folder);
