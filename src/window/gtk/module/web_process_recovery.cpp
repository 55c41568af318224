#include "window/gtk/module/web_process_recovery.h"

#include <chrono>
#include <cstdio>

namespace {

struct Recovering {
    WebKitWebView* web_view;
    WebProcessRecovery* recovery;
    const NavigationPolicy* policy;
};

const char* reason_text(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
    default: return "was ended";
    }
}

void load_again(const Recovering& recovering) {
    // A page that closed itself took the web view out of the window: nothing to show.
    if (!gtk_widget_get_parent(GTK_WIDGET(recovering.web_view))) return;
    webkit_web_view_load_uri(recovering.web_view, recovering.policy->start_address.c_str());
}

gboolean on_turn(gpointer data) {
    const auto& recovering = *static_cast<Recovering*>(data);
    recovering.recovery->pending_load = 0;
    load_again(recovering);
    return G_SOURCE_REMOVE;
}

void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    const auto& recovering = *static_cast<Recovering*>(data);
    // The window's own ending of the process (a fresh page in a new one) loads by itself.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    WebProcessRecovery& recovery = *recovering.recovery;
    if (recovery.pending_load != 0) return;  // already waiting for its turn
    const std::chrono::milliseconds wait = next_recovery_wait(recovery.recoveries, std::chrono::steady_clock::now());
    if (wait.count() == 0) {
        std::fprintf(stderr, "tarnix_inspector: the web view's process ended (%s); loading the front-end again\n",
                     reason_text(reason));
        load_again(recovering);
        return;
    }
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    std::fprintf(stderr, "tarnix_inspector: the web view's process ended (%s); loading the front-end again in %lld s\n",
                 reason_text(reason), static_cast<long long>(seconds));
    recovery.pending_load = g_timeout_add(static_cast<guint>(wait.count()), on_turn, data);
}

// The web view is gone: so is a load waiting for its turn.
void forget(gpointer data, GClosure*) {
    auto* recovering = static_cast<Recovering*>(data);
    if (recovering->recovery->pending_load != 0) g_source_remove(recovering->recovery->pending_load);
    recovering->recovery->pending_load = 0;
    delete recovering;
}

}  // namespace

void recover_web_process(WebKitWebView* web_view, WebProcessRecovery& recovery, const NavigationPolicy& policy) {
    auto* recovering = new Recovering{web_view, &recovery, &policy};  // as long as the web view
    g_signal_connect_data(web_view, "web-process-terminated", G_CALLBACK(on_terminated), recovering, forget,
                          GConnectFlags{});
}

void load_in_new_web_process(WebKitWebView* web_view, const char* address) {
    webkit_web_view_terminate_web_process(web_view);
    webkit_web_view_load_uri(web_view, address);
}
