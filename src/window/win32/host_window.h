// The child window the web view lives in, filling the top-level window's client area.
#pragma once

#include <windows.h>

#include <string>

#include "base/result.h"

// Registers the host class (once; a second registration is harmless), then
// creates the host at (0, 0) with the window's client size and puts it on top.
// A failing call ends with the web view error for the system's last error.
Result<HWND> create_web_view_host(HWND window);

// The host's handle in decimal, as a signed 64-bit number.
std::string web_view_identifier(HWND host);
