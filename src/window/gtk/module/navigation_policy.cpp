/*
 * Answers WebKit's policy question for each navigation action by comparing its address with the
 * stored start address. The signal handler holds a pointer to the policy record, not a copy, so an
 * address set later by move_start_address counts from the next decision on without connecting
 * again.
 */
#include "window/gtk/module/navigation_policy.h"

#include "window/navigation_rule.h"

namespace {

// WebKitGTK asks here for the main frame's navigations and for its frames'
// alike, without saying which.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer policy) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;  // WebKit's own handling
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool reload = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD;
    // A request without an address is judged as an empty string, since a null pointer can't
    // initialise the text.
    const Navigation navigation{address ? address : "", NavigatedFrame::either, reload};
    if (navigation_allowed(static_cast<const NavigationPolicy*>(policy)->start_address, navigation)) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    // TRUE tells WebKit the decision was made here, whether use or ignore.
    return TRUE;
}

}  // namespace

void keep_navigation_in_origin(WebKitWebView* web_view, NavigationPolicy& policy, const char* start_address) {
    move_start_address(policy, start_address);
    g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), &policy);
}

void move_start_address(NavigationPolicy& policy, const char* start_address) { policy.start_address = start_address; }
