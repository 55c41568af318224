/*
 * Moves the web view to another target in one of two ways: a load in a new web process when
 * next_target_loads_page asks for it, otherwise follow_reattach_js run inside the page. The
 * script's result arrives later in on_reattached, which loads the address unless the page was
 * moved.
 */
#include "window/gtk/module/follow_switch.h"

#include "window/gtk/module/web_process_recovery.h"
#include "window/host_bridge/page_scripts.h"

namespace {

struct Switch {
    WebKitWebView* web_view;
    gchar* start_address;
};

void load(WebKitWebView* web_view, const char* start_address) {
    // A page that closed itself took the web view out of the window: nothing to show.
    if (gtk_widget_get_parent(GTK_WIDGET(web_view))) webkit_web_view_load_uri(web_view, start_address);
}

void on_reattached(GObject*, GAsyncResult* result, gpointer data) {
    auto* change = static_cast<Switch*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(change->web_view, result, &error);
    // Only a boolean true counts as moved; a script that threw gives no value and so leads to the
    // load.
    const bool moved = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
    if (!moved) load(change->web_view, change->start_address);
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    g_object_unref(change->web_view);
    g_free(change->start_address);
    g_free(change);
}

}  // namespace

void switch_target(WebKitWebView* web_view, NavigationPolicy& policy, TargetSwitches& switches,
                   const char* start_address) {
    move_start_address(policy, start_address);
    if (next_target_loads_page(switches)) {
        if (gtk_widget_get_parent(GTK_WIDGET(web_view))) load_in_new_web_process(web_view, start_address);
        return;
    }
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "address", "s", start_address);
    auto* change = g_new0(Switch, 1);
    // The reference and the copied address last until on_reattached releases them, since the
    // caller's string may be gone by then.
    change->web_view = WEBKIT_WEB_VIEW(g_object_ref(web_view));
    change->start_address = g_strdup(start_address);
    webkit_web_view_call_async_javascript_function(web_view, follow_reattach_js, -1, g_variant_dict_end(&arguments), nullptr,
                                                   nullptr, nullptr, on_reattached, change);
}
