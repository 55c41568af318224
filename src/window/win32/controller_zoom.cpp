/*
 * Keeps three copies of the page zoom in step: the controller's factor, bridge.zoom and the saved
 * settings. A change goes out through zoom_page and comes back as a report from the runtime; only
 * zoom_factor_changed then stores the factor, tells the page and writes the settings. bridge.zoom
 * must hold the starting factor before start_controller_zoom runs, because that value is what the
 * web view is set to.
 */
#include "window/win32/controller_zoom.h"

#include "window/host_bridge/page_reply.h"
#include "window/win32/com/com_object.h"
#include "window/win32/page_bridge.h"
#include "window/win32/page_script.h"
#include "window/win32/window_settings_file.h"

namespace {

using namespace webview2;

struct ZoomFactorChanged {
    ICoreWebView2ZoomFactorChangedEventHandler com;
    ULONG refs;
    PageBridge* bridge;
    static constexpr const GUID& iid = iid_zoom_factor_changed_event_handler;
};

// A factor other than the one shown is told to the page and remembered for
// the next run; the program's own start at the remembered one changes nothing.
HRESULT STDMETHODCALLTYPE zoom_factor_changed(ICoreWebView2ZoomFactorChangedEventHandler* self,
                                              ICoreWebView2Controller* sender, IUnknown*) {
    PageBridge& bridge = *com_object::object_of<ZoomFactorChanged>(self)->bridge;
    double factor = 0;
    if (sender == nullptr || FAILED(sender->lpVtbl->get_ZoomFactor(sender, &factor))) return S_OK;
    // The comparison is exact, so a report that repeats the stored factor neither runs the script
    // nor writes the file again.
    if (!zoom_is_usable(factor) || factor == bridge.zoom) return S_OK;
    bridge.zoom = factor;
    if (bridge.webview != nullptr) run_in_page(bridge.webview, page_zoom_script(factor));
    if (bridge.remembered == nullptr) return S_OK;
    bridge.remembered->zoom = factor;
    if (bridge.settings_path != nullptr) write_window_settings(*bridge.settings_path, *bridge.remembered);
    return S_OK;
}

constexpr ICoreWebView2ZoomFactorChangedEventHandlerVtbl zoom_factor_changed_vtbl = {
    {com_object::query_interface<ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler>,
     com_object::add_ref<ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler>,
     com_object::release<ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler>},
    zoom_factor_changed,
};

}  // namespace

void zoom_page(PageBridge& bridge, ZoomChange change) {
    if (bridge.controller == nullptr) return;
    // bridge.zoom is left alone here: if the call fails, no report comes and the old factor stays
    // in force everywhere.
    bridge.controller->lpVtbl->put_ZoomFactor(bridge.controller, changed_zoom(bridge.zoom, change));
}

HRESULT start_controller_zoom(ICoreWebView2Controller* controller, PageBridge& bridge) {
    // The count of 1 is this function's own reference. After the release below, the handler lives
    // on through the reference the controller took when it was registered.
    ICoreWebView2ZoomFactorChangedEventHandler* handler =
        &(new ZoomFactorChanged{{&zoom_factor_changed_vtbl}, 1, &bridge})->com;
    EventRegistrationToken token{};
    HRESULT result = controller->lpVtbl->add_ZoomFactorChanged(controller, handler, &token);
    release(handler);
    if (SUCCEEDED(result)) result = controller->lpVtbl->put_ZoomFactor(controller, bridge.zoom);
    return result;
}
