#include "window/win32/webview2_host.h"

#include <objbase.h>

#include "platform/win32/wide_text.h"
#include "window/start_address.h"
#include "window/win32/browser_keys.h"
#include "window/win32/controller_zoom.h"
#include "window/win32/devtools_scheme.h"
#include "window/win32/environment_options.h"
#include "window/win32/held_failure.h"
#include "window/win32/profile_folder.h"
#include "window/win32/host_window.h"
#include "window/win32/process_failure.h"
#include "window/win32/ui_language.h"
#include "window/win32/webview2_error.h"
#include "window/win32/webview2_handlers.h"
#include "window/win32/loader/webview2_loader.h"

namespace {

using namespace webview2;

ChainedError failure_text(std::string text) {
    return error_from_platform(std::string(create_webview_context), std::move(text));
}

// Hands a new handler to a registration call and drops our own reference.
template <class Handler, class Register>
HRESULT register_handler(Handler* handler, Register&& call) {
    EventRegistrationToken token{};
    const HRESULT result = call(handler, &token);
    release(handler);
    return result;
}

Result<ICoreWebView2Environment*> create_environment_with(ICoreWebView2EnvironmentOptions* options,
                                                          const std::wstring& profile_folder) {
    EnvironmentCompletedHandler* completed = make_environment_completed_handler();
    const EnvironmentStart started = start_environment_creation(options, &completed->com, profile_folder);
    if (!started.called || FAILED(started.result)) {
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler = &completed->com;
        release(handler);
        // Nothing found: the system's text, as the loader reports a missing runtime.
        if (!started.called) return failure_text(webview2_error_text(started.result));
        return webview2_failure(started.result);
    }
    std::optional<std::string> waited = wait_for_runtime(completed->arrived);
    ICoreWebView2Environment* environment = completed->environment;
    const HRESULT error = completed->error;
    completed->environment = nullptr;
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler = &completed->com;
    release(handler);
    if (waited) return failure_text(*std::move(waited));
    if (FAILED(error) || environment == nullptr) {
        release(environment);
        return failure_text(webview2_error_text(FAILED(error) ? error : E_POINTER));
    }
    return environment;
}

// The loader step calls the runtime again with the same options after a
// failed completion, and Microsoft's loader takes no reference of its own for
// that: the options live until the completion has arrived, on every road.
// A profile folder that cannot be used is reported as such, before the
// runtime could blame itself for it.
Result<ICoreWebView2Environment*> create_environment() {
    Result<std::wstring> profile_folder = prepare_profile_folder();
    if (!profile_folder) return std::move(profile_folder).error();
    ICoreWebView2EnvironmentOptions* options = make_environment_options(web_view_browser_arguments, user_ui_language());
    Result<ICoreWebView2Environment*> environment = create_environment_with(options, profile_folder.value());
    release(options);
    return environment;
}

Result<ICoreWebView2Controller*> create_controller(ICoreWebView2Environment* environment, HWND host) {
    ControllerCompletedHandler* completed = make_controller_completed_handler();
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler = &completed->com;
    HRESULT started = S_OK;
    if (ICoreWebView2Environment10* environment10 = query<ICoreWebView2Environment10>(environment, iid_environment10)) {
        ICoreWebView2ControllerOptions* options = nullptr;
        started = environment10->lpVtbl->CreateCoreWebView2ControllerOptions(environment10, &options);
        if (SUCCEEDED(started)) started = options->lpVtbl->put_IsInPrivateModeEnabled(options, FALSE);
        if (SUCCEEDED(started)) {
            started = environment10->lpVtbl->CreateCoreWebView2ControllerWithOptions(environment10, host, options, handler);
        }
        release(options);
        release(environment10);
    } else {
        started = environment->lpVtbl->CreateCoreWebView2Controller(environment, host, handler);
    }
    if (FAILED(started)) {
        ChainedError error = webview2_failure(started);
        release(handler);
        return error;
    }
    std::optional<std::string> waited = wait_for_runtime(completed->arrived);
    ICoreWebView2Controller* controller = completed->controller;
    const HRESULT error = completed->error;
    completed->controller = nullptr;
    release(handler);
    if (waited) return failure_text(*std::move(waited));
    if (FAILED(error) || controller == nullptr) {
        release(controller);
        return failure_text(webview2_error_text(FAILED(error) ? error : E_POINTER));
    }
    return controller;
}

// A setting of a versioned interface: skipped when the runtime lacks it.
template <class Settings, class Put>
HRESULT put_optional(ICoreWebView2Settings* settings, const GUID& iid, Put&& put) {
    Settings* versioned = query<Settings>(settings, iid);
    if (versioned == nullptr) return S_OK;
    const HRESULT result = put(versioned);
    release(versioned);
    return result;
}

// `browser_keys_on` tells whether the runtime still acts on its browser keys
// (it has no setting to turn them off).
HRESULT apply_settings(ICoreWebView2* webview, bool& browser_keys_on) {
    ICoreWebView2Settings* settings = nullptr;
    HRESULT result = webview->lpVtbl->get_Settings(webview, &settings);
    if (FAILED(result)) return result;
    const ICoreWebView2SettingsVtbl& slots = *settings->lpVtbl;
    HRESULT keys = S_OK;
    const HRESULT in_order[] = {
        slots.put_IsStatusBarEnabled(settings, FALSE),
        slots.put_AreDefaultContextMenusEnabled(settings, TRUE),
        slots.put_IsZoomControlEnabled(settings, FALSE),
        slots.put_AreDevToolsEnabled(settings, FALSE),
        slots.put_IsScriptEnabled(settings, TRUE),
        (browser_keys_on = !turn_browser_keys_off(settings, keys), keys),
        put_optional<ICoreWebView2Settings4>(settings, iid_settings4, [](ICoreWebView2Settings4* s) {
            return s->lpVtbl->put_IsGeneralAutofillEnabled(s, TRUE);
        }),
        put_optional<ICoreWebView2Settings5>(settings, iid_settings5, [](ICoreWebView2Settings5* s) {
            return s->lpVtbl->put_IsPinchZoomEnabled(s, FALSE);
        }),
        put_optional<ICoreWebView2Settings6>(settings, iid_settings6, [](ICoreWebView2Settings6* s) {
            return s->lpVtbl->put_IsSwipeNavigationEnabled(s, FALSE);
        }),
        put_optional<ICoreWebView2Settings9>(settings, iid_settings9, [](ICoreWebView2Settings9* s) {
            return s->lpVtbl->put_IsNonClientRegionSupportEnabled(s, TRUE);
        }),
    };
    release(settings);
    for (HRESULT one : in_order) {
        if (FAILED(one)) return one;
    }
    return S_OK;
}

HRESULT add_page_events(ICoreWebView2* webview, HWND host, const std::string* start_address) {
    HRESULT result = register_handler(make_window_close_requested_handler(host), [&](auto* handler, auto* token) {
        return webview->lpVtbl->add_WindowCloseRequested(webview, handler, token);
    });
    if (FAILED(result)) return result;
    result = register_handler(make_new_window_requested_handler(), [&](auto* handler, auto* token) {
        return webview->lpVtbl->add_NewWindowRequested(webview, handler, token);
    });
    if (FAILED(result)) return result;
    if (ICoreWebView2_4* webview4 = query<ICoreWebView2_4>(webview, iid_webview_4)) {
        result = register_handler(make_download_starting_handler(), [&](auto* handler, auto* token) {
            return webview4->lpVtbl->add_DownloadStarting(webview4, handler, token);
        });
        release(webview4);
    }
    if (FAILED(result)) return result;
    result = register_handler(make_navigation_starting_handler(start_address, NavigatedFrame::top_level),
                              [&](auto* handler, auto* token) {
                                  return webview->lpVtbl->add_NavigationStarting(webview, handler, token);
                              });
    if (FAILED(result)) return result;
    return register_handler(make_navigation_starting_handler(start_address, NavigatedFrame::child),
                            [&](auto* handler, auto* token) {
                                return webview->lpVtbl->add_FrameNavigationStarting(webview, handler, token);
                            });
}

// Every text the page posts: a re-attach's outcome, or a call of the host bridge.
void receive_page_message(void* context, std::string_view source, std::string_view text) {
    WindowShell& shell = *static_cast<WindowShell*>(context);
    if (take_reattach_outcome(shell.followed, source, text)) return;
    receive_bridge_message(shell.bridge, source, text);
}

HRESULT add_page_messages(ICoreWebView2* webview, WindowShell& shell) {
    return register_handler(make_web_message_received_handler({receive_page_message, &shell}),
                            [&](auto* handler, auto* token) {
                                return webview->lpVtbl->add_WebMessageReceived(webview, handler, token);
                            });
}

HRESULT register_devtools_scheme(ICoreWebView2* webview, ICoreWebView2Environment* environment,
                                 const std::string& webview_id) {
    HRESULT result = S_OK;
    const std::wstring filter = devtools_resource_filter();
    if (ICoreWebView2_22* webview22 = query<ICoreWebView2_22>(webview, iid_webview_22)) {
        result = webview22->lpVtbl->AddWebResourceRequestedFilterWithRequestSourceKinds(
            webview22, filter.c_str(), web_resource_context_all, web_resource_request_source_kinds_all);
        release(webview22);
    } else {
        result = webview->lpVtbl->AddWebResourceRequestedFilter(webview, filter.c_str(),
                                                                 web_resource_context_all);
    }
    if (FAILED(result)) return result;
    return register_handler(make_web_resource_requested_handler(environment, webview_id),
                            [&](auto* handler, auto* token) {
                                return webview->lpVtbl->add_WebResourceRequested(webview, handler, token);
                            });
}

Result<void> build_web_view(WindowShell& shell, const std::string& frontend_url, WebViewHost& made) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // already an apartment since OleInitialize

    Result<HWND> host = create_web_view_host(shell.window);
    if (!host) return std::move(host).error();
    made.host = host.value();
    const std::string webview_id = web_view_identifier(made.host);

    Result<ICoreWebView2Environment*> environment = create_environment();
    if (!environment) return std::move(environment).error();
    made.environment = environment.value();

    Result<ICoreWebView2Controller*> controller = create_controller(made.environment, made.host);
    if (!controller) return std::move(controller).error();
    made.controller = controller.value();

    HRESULT result = made.controller->lpVtbl->get_CoreWebView2(made.controller, &made.webview);
    bool browser_keys_on = true;
    if (SUCCEEDED(result)) result = apply_settings(made.webview, browser_keys_on);
    if (SUCCEEDED(result)) result = add_runtime_key_handler(made.controller, shell.window, browser_keys_on);
    shell.bridge.controller = made.controller;
    shell.bridge.zoom = shell.remembered.zoom.value_or(1.0);
    shell.bridge.remembered = &shell.remembered;
    shell.bridge.settings_path = &shell.settings_path;
    if (SUCCEEDED(result)) result = start_controller_zoom(made.controller, shell.bridge);
    // The rule compares what the runtime reports with what it was given.
    const std::wstring start_address = utf16_from_utf8_lossy(http_form_start_address(frontend_url));
    shell.followed.address = wtf8_from_utf16(start_address);
    if (SUCCEEDED(result)) result = add_page_events(made.webview, made.host, &shell.followed.address);
    if (SUCCEEDED(result)) result = add_process_failed_handler(made.webview, shell.window);
    if (SUCCEEDED(result)) result = add_page_messages(made.webview, shell);
    if (SUCCEEDED(result)) result = add_bridge_script(made.webview);
    if (SUCCEEDED(result)) result = register_devtools_scheme(made.webview, made.environment, webview_id);
    if (SUCCEEDED(result)) {
        result = made.webview->lpVtbl->Navigate(made.webview, start_address.c_str());
    }
    if (FAILED(result)) return webview2_failure(result);

    // From here on the window's messages keep the web view at its client area
    // and move it to followed targets.
    made.controller->lpVtbl->unknown.AddRef(made.controller);
    shell.fit = WebViewFit{shell.window, made.host, made.controller};
    made.webview->lpVtbl->unknown.AddRef(made.webview);
    shell.followed.webview = made.webview;
    made.webview->lpVtbl->unknown.AddRef(made.webview);
    shell.bridge.webview = made.webview;
    shell.bridge.window = shell.window;
    shell.bridge.thread_started = &shell.end_by_termination;
    shell.bridge.frontend_address = &shell.followed.address;
    connect_host_core(shell.bridge);

    result = made.controller->lpVtbl->put_IsVisible(made.controller, TRUE);
    if (SUCCEEDED(result)) result = made.controller->lpVtbl->MoveFocus(made.controller, move_focus_reason_programmatic);
    if (SUCCEEDED(result)) result = fit_web_view_to_client(shell.fit);
    if (FAILED(result)) return webview2_failure(result);
    return Ok{};
}

}  // namespace

std::optional<std::string> wait_for_runtime(const bool& arrived) {
    while (!arrived) {
        MSG message;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return webview2_cancelled_text();
        if (got == -1) return webview2_error_text(HRESULT_FROM_WIN32(GetLastError()));
        TranslateMessage(&message);
        DispatchMessageW(&message);
        raise_held_failure();
    }
    return std::nullopt;
}

Result<WebViewHost> create_web_view(WindowShell& shell, const std::string& frontend_url) {
    WebViewHost made;
    Result<void> built = build_web_view(shell, frontend_url, made);
    if (built) return made;
    shell.bridge.controller = nullptr;
    if (shell.fit.controller != nullptr) release(shell.fit.controller);
    release(shell.followed.webview);
    release(shell.bridge.webview);
    release(made.webview);
    if (made.controller != nullptr) made.controller->lpVtbl->Close(made.controller);
    release(made.controller);
    release(made.environment);
    if (made.host != nullptr) DestroyWindow(made.host);
    return std::move(built).error();
}
