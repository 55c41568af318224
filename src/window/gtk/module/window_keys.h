// The window's own keys (window/window_keys.h): GTK hands the window a key
// press first, the window hands it to the web view, and WebKit hands back to
// the window's later handlers only what the page left unhandled. The zoom
// keys are taken in the first step, the others in a handler that runs last,
// so it sees just the unhandled ones, and every key of a window whose page
// has closed itself.
#pragma once

#include <gtk/gtk.h>

#include "window/window_keys.h"

struct WindowKeyHandler {
    void (*act)(void* context, WindowKeyAction action);
    void* context;
};

// Calls `handler` with the action of each zoom key press, and of each other
// key press the page did not handle (none: not called). `handler` is copied.
void handle_window_keys(GtkWindow* window, WindowKeyHandler handler);
