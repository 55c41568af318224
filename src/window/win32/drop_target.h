// The window accepts dropped files through OLE: a drop target of our own that
// reports hovered and dropped files to the event loop.
#pragma once

#include <windows.h>

#include "window/loop_event.h"

// Where the drop target reports: `report(context, kind)` on the window's thread.
struct DropReport {
    void (*report)(void* context, LoopEventKind kind);
    void* context;
};

// Registers a drop target for `window`; the OLE result of RegisterDragDrop.
HRESULT register_drop_target(HWND window, DropReport report);
