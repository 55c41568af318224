#include "window/gtk/module/page_bridge.h"

#include <variant>

#include "window/gtk/module/file_save.h"
#include "window/gtk/module/module_state.h"
#include "window/gtk/module/network_resource.h"
#include "window/gtk/module/zoom.h"
#include "window/host_bridge/host_decisions.h"
#include "window/host_bridge/host_message.h"
#include "window/host_bridge/page_scripts.h"

namespace {

constexpr const char* handler_name = "tarnix_host";

void copy_to_clipboard(const std::string& text) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), static_cast<gint>(text.size()));
}

void on_browser_started(GObject*, GAsyncResult* result, gpointer) {
    // Nothing to tell the page: a desktop without a browser shows nothing either way.
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) g_error_free(error);
}

void open_in_browser(GtkWidget* window, const std::string& url) {
    if (!open_in_browser_allowed(url)) return;
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gtk_widget_get_display(window));
    g_app_info_launch_default_for_uri_async(url.c_str(), G_APP_LAUNCH_CONTEXT(context), nullptr, on_browser_started,
                                            nullptr);
    g_object_unref(context);
}

void act(ModuleState& state, WebKitWebView* web_view, const HostMessage& message) {
    const HostCall& call = message.call;
    if (const auto* save = std::get_if<SaveCall>(&call)) {
        save_file(GTK_WINDOW(state.window), web_view, state.saved_files, message.id, *save);
    } else if (const auto* write = std::get_if<WriteCall>(&call)) {
        write_file_piece(web_view, state.saved_files, message.id, *write);
    } else if (std::holds_alternative<CloseCall>(call)) {
        // Every piece is on disk as it arrives and no file stays open: nothing left to do.
    } else if (const auto* copy = std::get_if<CopyTextCall>(&call)) {
        copy_to_clipboard(copy->text);
    } else if (const auto* link = std::get_if<OpenInNewTabCall>(&call)) {
        open_in_browser(state.window, link->url);
    } else if (const auto* resource = std::get_if<LoadNetworkResourceCall>(&call)) {
        load_network_resource(web_view, state.resource_loads, message.id, *resource);
    } else if (const auto* zoom = std::get_if<ZoomCall>(&call)) {
        zoom_window_page(state, zoom->change);
    }
    // ZoomFactorCall and WindowKeyCall are not for this window: its page is
    // told the zoom at document start, and its keys come as GTK key events.
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto& state = *static_cast<ModuleState*>(data);
    if (!state.web_view) return;
    WebKitWebView* web_view = WEBKIT_WEB_VIEW(state.web_view);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    // The page that sent it is the main frame's: the bridge runs only there.
    const char* page = webkit_web_view_get_uri(web_view);
    const auto read = read_host_message(page_origin(page ? page : ""), page_origin(state.policy.start_address), text);
    g_free(text);
    if (const auto* message = std::get_if<HostMessage>(&read)) act(state, web_view, *message);
}

void on_download(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

}  // namespace

void connect_page_bridge(ModuleState& state, WebKitWebView* web_view) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view);
    for (const char* text : {host_bridge_js, worker_threads_js}) {
        WebKitUserScript* script = webkit_user_script_new(text, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    g_signal_connect(content, "script-message-received::tarnix_host", G_CALLBACK(on_message), &state);
    webkit_user_content_manager_register_script_message_handler(content, handler_name);
    g_signal_connect(webkit_web_view_get_context(web_view), "download-started", G_CALLBACK(on_download), nullptr);
}

void run_in_page(WebKitWebView* web_view, const std::string& script) {
    webkit_web_view_evaluate_javascript(web_view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}
