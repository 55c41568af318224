// The window accepts dropped files through OLE: a drop target of our own that
// reports hovered and dropped files to the event loop.
#pragma once

#include <windows.h>

struct WindowShell;

// Registers a drop target for `window`; the OLE result of RegisterDragDrop.
HRESULT register_drop_target(HWND window, WindowShell& shell);
