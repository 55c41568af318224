/*
 * Registers follow_finished_js as a user script that runs in the top frame at document start,
 * before the page's own scripts.
 */
#include "window/gtk/module/follow_finished.h"

#include "window/host_bridge/page_scripts.h"

void let_finished_targets_go(WebKitWebView* web_view) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view);
    WebKitUserScript* script =
        webkit_user_script_new(follow_finished_js, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference.
    webkit_user_script_unref(script);
}
