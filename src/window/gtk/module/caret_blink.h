// The caret stops blinking after a while without input, as in GTK's own text
// fields: WebKit blinks its caret for as long as the page has the focus, and
// the front-end's editors (CodeMirror) animate theirs with CSS that never
// ends; each blink is a redraw, and together they keep a core a few percent
// busy while the window merely sits open.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

// After the desktop's gtk-cursor-blink-timeout (10 s by default) without a key
// or button press in `window`, both carets stop blinking; the next press starts
// them blinking again. Nothing changes where the desktop turned blinking off.
void stop_caret_blinking_when_idle(GtkWidget* window, WebKitWebView* web_view);
