/*
 * Adds the embedded script to the web view's content manager, to run in the top frame as each
 * later document starts, ahead of the page's own scripts.
 */
#include "window/gtk/module/finished_target.h"

// Embedded from the host bridge's let_finished_target_go.js.
extern const char let_finished_target_go_js[];

void let_finished_targets_go(WebKitWebView* web_view) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view);
    WebKitUserScript* script =
        webkit_user_script_new(let_finished_target_go_js, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}
