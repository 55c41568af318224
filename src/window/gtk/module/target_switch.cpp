#include "window/gtk/module/target_switch.h"

namespace {

// The body of an async function of the page, given `address`. It answers true
// once the front-end re-attaches by itself, false when the address must be
// loaded instead; it never throws for a front-end it does not know.
//
// What it relies on is the front-end's own host interface: the
// "reattachMainTarget" entry of InspectorFrontendAPI, which drops the root
// target's connection and connects again through the connection factory. The
// factory reads the "ws" parameter from the front-end's copy of the query,
// taken when the page loaded, so that copy is set to the new target first.
// The old connection is closed here before, so its loss shows no notice; the
// notice already shown for it, while the inspector was away, is taken down.
constexpr const char* reattach_body = R"js(
const page = new URL(location.href);
const next = new URL(address);
const ws = next.searchParams.get('ws');
const rest = (url) => {
    const query = new URLSearchParams(url.search);
    query.delete('ws');
    return `${url.protocol}//${url.host}${url.pathname}?${query}`;
};
if (!ws || rest(page) !== rest(next) || document.readyState !== 'complete') return false;
const api = globalThis.InspectorFrontendAPI;
if (typeof api?.reattachMainTarget !== 'function') return false;
let root, host, sdk, ui;
try {
    [root, host, sdk, ui] = await Promise.all(['core/root/root.js', 'core/host/host.js', 'core/sdk/sdk.js',
        'ui/legacy/legacy.js'].map((path) => import(new URL(path, page).href)));
} catch {
    return false;
}
const query = root.Runtime?.Runtime;
const events = host.InspectorFrontendHost?.InspectorFrontendHostInstance?.events;
const targets = sdk.TargetManager?.TargetManager;
// The listener exists once the first target was created: before that, a load.
if (typeof query?.setQueryParamForTesting !== 'function' || typeof targets?.instance !== 'function' ||
    !events?.hasEventListeners?.('reattachMainTarget')) {
    return false;
}
const old = targets.instance().rootTarget();
const connection = old?.router()?.connection();
if (connection) await connection.disconnect();
const dialog = ui.Dialog?.Dialog?.instance;
const notice = dialog && [...dialog.contentElement.children].some(
    (element) => element.shadowRoot?.querySelector('.reason'));
if (notice) dialog.hide();
query.setQueryParamForTesting('ws', ws);
try {
    history.replaceState(history.state, '', next.href);  // a reload then loads this target
} catch {
}
api.reattachMainTarget();
return true;
)js";

// A page re-attached in place keeps about 140 KB of each target it showed
// (measured over 1,000 restarts); every so many targets it is loaded afresh
// instead, which bounds that at the price of one slower restart in as many.
constexpr int targets_per_page = 100;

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
    if (++switches.targets_in_page >= targets_per_page) {
        switches.targets_in_page = 0;
        load(web_view, start_address);
        return;
    }
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "address", "s", start_address);
    auto* change = g_new0(Switch, 1);
    change->web_view = WEBKIT_WEB_VIEW(g_object_ref(web_view));
    change->start_address = g_strdup(start_address);
    webkit_web_view_call_async_javascript_function(web_view, reattach_body, -1, g_variant_dict_end(&arguments), nullptr,
                                                   nullptr, nullptr, on_reattached, change);
}
