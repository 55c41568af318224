// The GTK window and its WebKitGTK web view, built as the module that the
// executable opens on demand. Everything here runs on the main thread, inside
// GTK's dispatch; the program's own work (answering requests, deciding when
// the loop ends) stays in the executable behind the callbacks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "frontend/frontend_scheme.h"
#include "window/gtk/module/file_save.h"
#include "window/gtk/module/follow_finished.h"
#include "window/gtk/module/gpu_render_node.h"
#include "window/gtk/module/module_state.h"
#include "window/gtk/module/page_bridge.h"
#include "window/gtk/module/reply_stream.h"
#include "window/gtk/module/web_process_sandbox.h"
#include "window/gtk/module/web_view_footprint.h"
#include "window/gtk/module/webkit_compat.h"
#include "window/gtk/module/window_icon.h"
#include "window/gtk/module/window_keys.h"
#include "window/gtk/module/window_place.h"
#include "window/gtk/module/window_settings_file.h"
#include "window/gtk/module/zoom.h"
#include "window/loop_event.h"

namespace {

constexpr int window_width = 800;
constexpr int window_height = 600;

// The module's one state, reached only from its entry points below.
ModuleState module_state;

void deliver(gpointer state, LoopEventKind kind) {
    const TarnixGtkCallbacks& callbacks = static_cast<ModuleState*>(state)->callbacks;
    callbacks.deliver_event(callbacks.context, static_cast<int>(kind));
}

void set_cause(TarnixGtkOpenError* error, const char* text) {
    std::snprintf(error->cause, sizeof error->cause, "%s", text);
}

// "name: value\n" lines, as the executable renders them, into soup's headers.
// The content type also goes where WebKit takes the response's MIME type from.
void add_headers(WebKitURISchemeResponse* response, const char* text) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    while (*text != '\0') {
        const char* end = std::strchr(text, '\n');
        std::size_t length = end ? static_cast<std::size_t>(end - text) : std::strlen(text);
        const char* colon = static_cast<const char*>(std::memchr(text, ':', length));
        if (colon) {
            gchar* name = g_strndup(text, static_cast<gsize>(colon - text));
            const char* value_start = colon + 1;
            while (value_start < text + length && *value_start == ' ') ++value_start;
            gchar* value = g_strndup(value_start, static_cast<gsize>(text + length - value_start));
            soup_message_headers_append(headers, name, value);
            if (g_ascii_strcasecmp(name, "content-type") == 0) webkit_uri_scheme_response_set_content_type(response, value);
            g_free(name);
            g_free(value);
        }
        text += length;
        if (*text == '\n') ++text;
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
}

void respond(void* request_pointer, const TarnixGtkReply* reply) {
    auto* request = static_cast<WebKitURISchemeRequest*>(request_pointer);
    // The body is constant data of the process: the stream refers to it in place.
    GInputStream* stream = reply_stream_new(reply->body, reply->body_size);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(reply->body_size));
    webkit_uri_scheme_response_set_status(response, reply->status, reply->reason_phrase);
    add_headers(response, reply->headers_text);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void on_devtools_request(WebKitURISchemeRequest* request, gpointer state) {
    const TarnixGtkCallbacks& callbacks = static_cast<ModuleState*>(state)->callbacks;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!callbacks.answer_devtools(callbacks.context, method ? method : "GET", uri ? uri : "", respond, request)) {
        // The executable holds a failure and ends the process after this dispatch.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "request abandoned");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    }
}

// The place is written when the window closes, the zoom when it changes.
void request_close(ModuleState& state) {
    write_window_settings(state.remembered);
    deliver(&state, LoopEventKind::window_close_requested);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer state) {
    request_close(*static_cast<ModuleState*>(state));
    return TRUE;  // handled: the window stays until the process ends
}

void on_window_key(void* context, WindowKeyAction action) {
    ModuleState& state = *static_cast<ModuleState*>(context);
    switch (action) {
    case WindowKeyAction::zoom_in: zoom_window_page(web_view_of(state), state.zoom, state.remembered, ZoomChange::in); break;
    case WindowKeyAction::zoom_out: zoom_window_page(web_view_of(state), state.zoom, state.remembered, ZoomChange::out); break;
    case WindowKeyAction::reset_zoom: zoom_window_page(web_view_of(state), state.zoom, state.remembered, ZoomChange::reset); break;
    case WindowKeyAction::reload:
        if (state.web_view) webkit_web_view_reload(WEBKIT_WEB_VIEW(state.web_view));
        break;
    case WindowKeyAction::close: request_close(state); break;
    case WindowKeyAction::none: break;
    }
}

gboolean on_configure(GtkWidget*, GdkEvent*, gpointer state) {
    deliver(state, LoopEventKind::window_resized);
    return FALSE;
}

gboolean on_focus(GtkWidget*, GdkEvent*, gpointer state) {
    deliver(state, LoopEventKind::window_focus_changed);
    return FALSE;
}

gboolean on_key(GtkWidget*, GdkEvent*, gpointer state) {
    deliver(state, LoopEventKind::keyboard_input);
    return FALSE;  // the web view still gets the key
}

// A link or script asking for a new window: nothing opens, the page stays.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// The page closing itself removes the web view; the window stays open, empty.
void on_page_close(WebKitWebView* web_view, gpointer state) {
    gtk_widget_destroy(GTK_WIDGET(web_view));
    static_cast<ModuleState*>(state)->web_view = nullptr;
}

void configure_settings(WebKitWebView* web_view, bool gpu) {
    WebKitSettings* settings = webkit_web_view_get_settings(web_view);
    apply_view_footprint(settings, gpu);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
}

void register_devtools_scheme(WebKitWebContext* context, ModuleState& state) {
    webkit_web_context_register_uri_scheme(context, frontend_scheme, on_devtools_request, &state, nullptr);
    // The front-end is a set of ES modules loaded by relative address: the
    // scheme must have a real origin that may fetch from itself.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, frontend_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, frontend_scheme);
}

// The page's navigator.language: the front-end formats with Intl and stops on
// a tag that is no language. The first of the user's locale names that names
// one ("de_DE.UTF-8@euro" gives "de-DE"); the C and POSIX locales name none,
// and then "en-US".
void set_page_language(WebKitWebContext* context) {
    static char tag[32];
    std::snprintf(tag, sizeof tag, "%s", "en-US");
    for (const gchar* const* name = g_get_language_names(); *name; ++name) {
        const std::size_t length = std::strcspn(*name, ".@");
        if (length == 0 || length >= sizeof tag) continue;
        if (std::strncmp(*name, "C", length) == 0 || std::strncmp(*name, "POSIX", length) == 0) continue;
        bool usable = g_ascii_isalpha((*name)[0]);
        for (std::size_t i = 0; i < length; ++i) usable = usable && (g_ascii_isalnum((*name)[i]) || (*name)[i] == '_');
        if (!usable) continue;
        for (std::size_t i = 0; i < length; ++i) tag[i] = (*name)[i] == '_' ? '-' : (*name)[i];
        tag[length] = '\0';
        break;
    }
    const gchar* languages[] = {tag, nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
}

GtkWidget* make_window(ModuleState& state, const char* title) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    restore_window_place(GTK_WINDOW(window), state.remembered.place, window_width, window_height);
    follow_window_place(GTK_WINDOW(window), &state.remembered.place);
    handle_window_keys(GTK_WINDOW(window), {on_window_key, &state});
    set_window_icon(GTK_WINDOW(window));
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &state);
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), &state);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus), &state);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus), &state);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), &state);
    gtk_widget_show(window);
    gtk_window_present(GTK_WINDOW(window));
    return window;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tarnix_gtk_open(const TarnixGtkCallbacks* callbacks,
                                                                       const char* title,
                                                                       const char* start_address,
                                                                       TarnixGtkOpenError* error) {
    ModuleState& state = module_state;
    state.callbacks = *callbacks;
    skip_absent_accessibility_bus();
    keep_dialog_settings_without_session_bus();
    SandboxProbe sandbox_probe = start_sandbox_probe();
    const bool gpu = has_gpu_render_node("/dev/dri");
    apply_drawing_footprint(gpu);
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = gdk_get_display_arg_name();
        if (!display) display = std::getenv("DISPLAY");
        if (display && *display) {
            char text[sizeof error->cause];
            std::snprintf(text, sizeof text, "cannot open display %s", display);
            set_cause(error, text);
        } else {
            set_cause(error, "cannot open display: DISPLAY is not set");
        }
        return tarnix_gtk_window_failed;
    }
    WebKitWebContext* context = webkit_web_context_get_default();
    const std::string unconfined = confine_web_process(context, sandbox_probe);
    if (!unconfined.empty()) {
        std::fprintf(stderr, "tarnix_inspector: warning: the web view runs without its sandbox: %s\n", unconfined.c_str());
    }
    register_devtools_scheme(context, state);
    set_page_language(context);
    apply_context_footprint(context);
    GtkWidget* web_view = webkit_web_view_new_with_context(context);
    if (!web_view || !WEBKIT_IS_WEB_VIEW(web_view)) {
        set_cause(error, "WebKitGTK could not create a web view");
        return tarnix_gtk_webview_failed;
    }
    state.web_view = web_view;
    state.remembered = read_window_settings();
    configure_settings(WEBKIT_WEB_VIEW(web_view), gpu);
    add_webkit_compat(WEBKIT_WEB_VIEW(web_view));
    connect_page_bridge(state, WEBKIT_WEB_VIEW(web_view));
    if (state.remembered.zoom) show_zoom(WEBKIT_WEB_VIEW(web_view), state.zoom, *state.remembered.zoom);
    g_signal_connect(web_view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(web_view, "close", G_CALLBACK(on_page_close), &state);
    keep_navigation_in_origin(WEBKIT_WEB_VIEW(web_view), state.policy, start_address);
    recover_web_process(WEBKIT_WEB_VIEW(web_view), state.recovery, state.policy);
    // The web process starts with the load; the window is built while it does.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), start_address);

    state.window = make_window(state, title);
    stop_caret_blinking_when_idle(state.window, WEBKIT_WEB_VIEW(web_view), state.caret);
    gtk_container_add(GTK_CONTAINER(state.window), web_view);
    gtk_widget_show(web_view);
    gtk_widget_grab_focus(web_view);
    return tarnix_gtk_opened;
}

extern "C" __attribute__((visibility("default"))) void tarnix_gtk_iterate() { gtk_main_iteration_do(TRUE); }

namespace {

gboolean load_handed_over_address(gpointer start_address) {
    ModuleState& state = module_state;
    if (state.web_view) {
        switch_target(WEBKIT_WEB_VIEW(state.web_view), state.policy, state.switches,
                      static_cast<const char*>(start_address));
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

// Adding a source wakes the main loop from any thread.
extern "C" __attribute__((visibility("default"))) void tarnix_gtk_navigate(const char* start_address) {
    g_idle_add_full(G_PRIORITY_DEFAULT, load_handed_over_address, g_strdup(start_address), g_free);
}

extern "C" __attribute__((visibility("default"))) void tarnix_gtk_let_finished_targets_go() {
    if (module_state.web_view) let_finished_targets_go(WEBKIT_WEB_VIEW(module_state.web_view));
}
