#include "window/gtk/module/webkit_compat.h"

void add_webkit_compat(WebKitWebView* web_view) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view);
    for (std::size_t i = 0; i < webkit_compat_file_count; ++i) {
        WebKitUserScript* script =
            webkit_user_script_new(webkit_compat_files[i].text, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
}
