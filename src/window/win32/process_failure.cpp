/*
 * Splits the handling of a runtime process failure in two. The event handler only posts the
 * failure kind to the window, and the window's procedure later hands that message to
 * handle_process_failed_message. There a lost renderer leads to a new navigation, limited by the
 * times kept in the shell's restarts, and a lost browser process ends the message loop with status
 * 1. Both halves depend on the kind travelling unchanged in the message's WPARAM.
 */
#include "window/win32/process_failure.h"

#include <string>

#include "launcher/error_report.h"

#include "platform/win32/wide_text.h"
#include "window/win32/com/com_object.h"
#include "window/win32/window_shell.h"

namespace {

using namespace webview2;

constexpr ULONGLONG minute_ms = 60 * 1000;

struct ProcessFailed {
    ICoreWebView2ProcessFailedEventHandler com;
    ULONG refs;
    HWND window;
    static constexpr const GUID& iid = iid_process_failed_event_handler;
};

HRESULT STDMETHODCALLTYPE process_failed(ICoreWebView2ProcessFailedEventHandler* self, ICoreWebView2*,
                                         ICoreWebView2ProcessFailedEventArgs* args) {
    ProcessFailedKind kind = render_process_unresponsive;
    // A kind that cannot be read posts nothing, so the starting value of `kind` is never acted on.
    if (args == nullptr || FAILED(args->lpVtbl->get_ProcessFailedKind(args, &kind))) return S_OK;
    PostMessageW(com_object::object_of<ProcessFailed>(self)->window, process_failed_message,
                 static_cast<WPARAM>(kind), 0);
    return S_OK;
}

constexpr ICoreWebView2ProcessFailedEventHandlerVtbl process_failed_vtbl = {
    {com_object::query_interface<ProcessFailed, ICoreWebView2ProcessFailedEventHandler>,
     com_object::add_ref<ProcessFailed, ICoreWebView2ProcessFailedEventHandler>,
     com_object::release<ProcessFailed, ICoreWebView2ProcessFailedEventHandler>},
    process_failed,
};

}  // namespace

// Expired times go first, then the rest are counted. After restarts at 0, 10 and 20 seconds, one
// at 59 seconds is refused and not recorded; one at 60 seconds passes, because the first is then
// exactly a minute old.
bool take_page_restart(PageRestarts& restarts, ULONGLONG now) {
    while (!restarts.times.empty() && now - restarts.times.front() >= minute_ms) restarts.times.pop_front();
    if (restarts.times.size() >= static_cast<std::size_t>(page_restarts_per_minute)) return false;
    restarts.times.push_back(now);
    return true;
}

HRESULT add_process_failed_handler(ICoreWebView2* webview, HWND window) {
    ICoreWebView2ProcessFailedEventHandler* handler = &(new ProcessFailed{{&process_failed_vtbl}, 1, window})->com;
    EventRegistrationToken token{};
    const HRESULT result = webview->lpVtbl->add_ProcessFailed(webview, handler, &token);
    // Drops the reference the object was created with. After a successful add the runtime's own
    // reference keeps the handler alive; after a failed one this frees it.
    release(handler);
    return result;
}

void handle_process_failed_message(WindowShell& shell, UINT message, WPARAM wparam) {
    if (message != process_failed_message) return;
    switch (static_cast<int>(wparam)) {
    case render_process_exited: {
        ICoreWebView2* webview = shell.followed.webview;
        // The null test comes first, so a missing web view does not use up a restart.
        if (webview == nullptr || !take_page_restart(shell.restarts, GetTickCount64())) return;
        // The address followed now: the front-end comes back on the same target.
        const std::wstring address = utf16_from_utf8_lossy(shell.followed.address);
        webview->lpVtbl->Navigate(webview, address.c_str());
        return;
    }
    case browser_process_exited:
        write_error_report(error_from_message(browser_process_ended_text));
        shell.loop.mode = LoopMode{LoopMode::Kind::exit, 1};
        shell.loop.exit_in_force = true;
        return;
    default: return;  // unresponsive, or a process that is not the page's
    }
}
