// The caret stops blinking after a while without input, as in GTK's own text
// fields: WebKit blinks its caret for as long as the page has the focus, and
// the front-end's editors (CodeMirror) animate theirs with CSS that never
// ends; each blink is a redraw, and together they keep a core a few percent
// busy while the window merely sits open.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

struct CaretBlink {
    GtkSettings* settings = nullptr;  // this process's: WebKit's own caret follows its blink time
    guint timeout_seconds = 10;
    gint blink_time_ms = 1200;  // the desktop's blink period
    guint timer = 0;  // the pending stop, 0 when none is
};

// After the desktop's gtk-cursor-blink-timeout (10 s by default) without a key
// or button press in `window`, both carets stop blinking; the next press starts
// them blinking again. Nothing changes where the desktop turned blinking off.
// `caret` lives as long as the window.
void stop_caret_blinking_when_idle(GtkWidget* window, WebKitWebView* web_view, CaretBlink& caret);
