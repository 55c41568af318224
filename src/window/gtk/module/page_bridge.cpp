#include "window/gtk/module/page_bridge.h"

#include <sys/random.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <variant>

#include "window/gtk/module/file_save.h"
#include "window/gtk/module/module_state.h"
#include "window/gtk/module/network_resource.h"
#include "window/gtk/module/run_in_page.h"
#include "window/gtk/module/zoom.h"
#include "window/host_bridge/host_actions.h"
#include "window/host_bridge/host_message.h"
#include "window/host_bridge/page_scripts.h"

namespace {

constexpr const char* handler_name = "tarnix_host";

void on_browser_started(GObject*, GAsyncResult* result, gpointer) {
    // Nothing to tell the page: a desktop without a browser shows nothing either way.
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) g_error_free(error);
}

void open_in_browser(GtkWidget* window, const std::string& url) {
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gtk_widget_get_display(window));
    g_app_info_launch_default_for_uri_async(url.c_str(), G_APP_LAUNCH_CONTEXT(context), nullptr, on_browser_started,
                                            nullptr);
    g_object_unref(context);
}

// This window's keys come as its own key events (window_keys.h) and its page
// is told the zoom at document start: the key and zoomFactor primitives stay empty.
HostPrimitives gtk_primitives(ModuleState& state) {
    ModuleState* s = &state;
    HostPrimitives host;
    host.run_in_page = [s](const std::string& script) { run_in_page(web_view_of(*s), script); };
    host.choose_save_path = [s](std::uint64_t request, const std::string& name) {
        ask_save_path(GTK_WINDOW(s->window), s->save_folder, s->host, request, name);
    };
    host.create_empty = create_empty_file;
    host.append = append_to_file;
    host.copy_text = [](const std::string& text) {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(),
                               static_cast<gint>(text.size()));
    };
    host.open_url = [s](const std::string& url) { open_in_browser(s->window, url); };
    host.zoom = [s](ZoomChange change) { zoom_window_page(web_view_of(*s), s->zoom, s->remembered, change); };
    host.read_local_file = [s](std::uint64_t load, const std::string& path) { read_local_file(s->host, load, path); };
    host.start_web_load = [s](std::uint64_t load, const std::string& url, const std::string& headers) {
        start_web_load(s->resource_loads, s->host, load, url, headers);
    };
    return host;
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto& state = *static_cast<ModuleState*>(data);
    WebKitWebView* web_view = web_view_of(state);
    if (!web_view) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    const std::string_view posted(text);
    // Only the bridge knows the key: a message from another frame lacks it.
    if (state.bridge_key.empty() || posted.substr(0, state.bridge_key.size()) != state.bridge_key) {
        g_free(text);
        return;
    }
    const char* page = webkit_web_view_get_uri(web_view);
    const auto read = read_host_message(page_origin(page ? page : ""), page_origin(state.policy.start_address),
                                        posted.substr(state.bridge_key.size()));
    g_free(text);
    if (const auto* message = std::get_if<HostMessage>(&read)) act_on_host_message(state.host, *message);
}

// 128 bits from the kernel's random source, as hex; empty (every message
// dropped) in the unlikely case that it has none to give.
std::string random_key() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t count = getrandom(bytes + got, sizeof bytes - got, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return {};
        got += static_cast<std::size_t>(count);
    }
    static const char digits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : bytes) {
        key.push_back(digits[byte >> 4]);
        key.push_back(digits[byte & 15]);
    }
    return key;
}

void on_download(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

}  // namespace

void connect_page_bridge(ModuleState& state, WebKitWebView* web_view) {
    state.host.primitives = gtk_primitives(state);
    state.bridge_key = random_key();
    // The key in a block of its own around the bridge: no global of the page holds it.
    const std::string bridge = "{ const tarnix_bridge_key = '" + state.bridge_key + "';\n" + host_bridge_js + "\n}";
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view);
    // This window's keys are GTK's own: the page reports none.
    for (const char* text : {bridge.c_str(), worker_threads_js, flood_batching_js}) {
        WebKitUserScript* script = webkit_user_script_new(text, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    g_signal_connect(content, "script-message-received::tarnix_host", G_CALLBACK(on_message), &state);
    webkit_user_content_manager_register_script_message_handler(content, handler_name);
    g_signal_connect(webkit_web_view_get_context(web_view), "download-started", G_CALLBACK(on_download), nullptr);
}
