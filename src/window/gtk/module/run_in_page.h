// Script into the front-end's page, for every part of the window that
// answers or tells the page something.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

// Runs `script` in the page's main world, without waiting for its result.
// Nothing without a web view (the page closed itself).
void run_in_page(WebKitWebView* web_view, const std::string& script);
