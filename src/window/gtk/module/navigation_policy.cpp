#include "window/gtk/module/navigation_policy.h"

#include <string>

namespace {

using Origin = NavigationOrigin;

Origin origin_of(const char* address) {
    Origin origin;
    GUri* uri = g_uri_parse(address, static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr);
    if (!uri) return origin;
    if (g_uri_get_scheme(uri) && g_uri_get_host(uri)) {
        gchar* scheme = g_ascii_strdown(g_uri_get_scheme(uri), -1);
        gchar* host = g_ascii_strdown(g_uri_get_host(uri), -1);
        origin.scheme = scheme;
        origin.host = host;
        origin.port = g_uri_get_port(uri);
        g_free(scheme);
        g_free(host);
    }
    g_uri_unref(uri);
    return origin;
}

bool allowed(const NavigationPolicy& policy, WebKitNavigationAction* action) {
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD) return true;
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!address) return false;
    if (policy.start_address == address) return true;
    // A frame's first, empty document belongs to the page that made the frame.
    if (g_str_equal(address, "about:blank") || g_str_equal(address, "about:srcdoc")) return true;
    if (policy.start.host.empty()) return false;
    const Origin target = origin_of(address);
    return target.scheme == policy.start.scheme && target.host == policy.start.host && target.port == policy.start.port;
}

// WebKitGTK asks here for the main frame's navigations and for its frames'
// alike, without saying which; the front-end loads no frame from another
// origin, so the one rule serves both.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer policy) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;  // WebKit's own handling
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (allowed(*static_cast<const NavigationPolicy*>(policy), action)) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace

void keep_navigation_in_origin(WebKitWebView* web_view, NavigationPolicy& policy, const char* start_address) {
    move_start_address(policy, start_address);
    g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), &policy);
}

void move_start_address(NavigationPolicy& policy, const char* start_address) {
    policy.start_address = start_address;
    policy.start = origin_of(start_address);
}
