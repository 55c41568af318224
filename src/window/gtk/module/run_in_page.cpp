/*
 * Passes the script with its explicit length and no callback, so results and script errors go
 * unreported.
 */
#include "window/gtk/module/run_in_page.h"

void run_in_page(WebKitWebView* web_view, const std::string& script) {
    if (!web_view) return;
    webkit_web_view_evaluate_javascript(web_view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}
