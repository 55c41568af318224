// The window's settings file (see window/window_settings.h) under the user's
// local application data: %LOCALAPPDATA%\tarnix_inspector\window.conf, the
// folder SHGetKnownFolderPath names (a window's place belongs to this
// machine's screens, so it does not roam with the profile).
#pragma once

#include <string>

#include "window/window_settings.h"

// The file's full path; empty when the system names no such folder.
std::wstring window_settings_path();

// What the file at `path` holds; none when it is missing, unreadable, larger
// than the limit or broken.
WindowSettings read_window_settings(const std::wstring& path);

// Replaces the file at `path` as a whole (a new file moved over the old one,
// so a reader never sees half of it), making its folder when it is missing.
// False when it could not; nothing else is reported.
bool write_window_settings(const std::wstring& path, const WindowSettings& settings);
