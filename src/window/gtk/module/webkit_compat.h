// The front-end is built for Chromium's engine. Where WebKit behaves otherwise
// in a way that breaks it, a small file in webkit_compat/ answers that one
// difference, and the host injects them all into every frame of the page
// before the page's own scripts run. The embedded front-end stays as built.
#pragma once

#include <cstddef>

#include <webkit2/webkit2.h>

struct WebKitCompatFile {
    const char* name;  // the file's name in webkit_compat/, for readers of the generated source
    const char* text;
};

// Generated at build time from webkit_compat/ (embed.cmake), in name order.
extern const WebKitCompatFile webkit_compat_files[];
extern const std::size_t webkit_compat_file_count;

// Adds every compatibility script to the web view's user content, at
// document start in all frames.
void add_webkit_compat(WebKitWebView* web_view);
