/*
 * Lets a window take files dragged onto it and reports the drag's progress as loop events.
 * register_drop_target gives OLE a hand-built COM object, and OLE then calls its slots: drag_enter
 * decides whether the drag carries files, and the later calls rely on that answer in holds_files
 * until the drag leaves or drops. Drags without files are refused and not reported.
 */
#include "window/win32/drop_target.h"

#include <ole2.h>

#include "window/win32/com/com_object.h"
#include "window/win32/held_failure.h"

namespace {

struct DropTargetInterface;

// IDropTarget's slots, declared here from its documented order.
struct DropTargetVtbl {
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(DropTargetInterface* self, REFIID iid, void** object);
    ULONG(STDMETHODCALLTYPE* AddRef)(DropTargetInterface* self);
    ULONG(STDMETHODCALLTYPE* Release)(DropTargetInterface* self);
    HRESULT(STDMETHODCALLTYPE* DragEnter)(DropTargetInterface* self, IDataObject* data, DWORD key_state, POINTL point,
                                          DWORD* effect);
    HRESULT(STDMETHODCALLTYPE* DragOver)(DropTargetInterface* self, DWORD key_state, POINTL point, DWORD* effect);
    HRESULT(STDMETHODCALLTYPE* DragLeave)(DropTargetInterface* self);
    HRESULT(STDMETHODCALLTYPE* Drop)(DropTargetInterface* self, IDataObject* data, DWORD key_state, POINTL point,
                                     DWORD* effect);
};

// A COM object as OLE sees it: a pointer to a table of functions comes first, which is what lets
// register_drop_target cast it to IDropTarget.
struct DropTargetInterface {
    const DropTargetVtbl* lpVtbl;
};

struct DropTarget {
    DropTargetInterface com;
    ULONG refs;
    DropReport report;  // where hovered and dropped files go
    bool holds_files;  // whether the drag in progress carries files
    static constexpr const GUID& iid = IID_IDropTarget;
};

bool carries_files(IDataObject* data) {
    // Asks for a file list in global memory, with -1 meaning the whole content. The test is for
    // S_OK exactly, because S_FALSE would also pass SUCCEEDED.
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return data != nullptr && data->QueryGetData(&format) == S_OK;
}

DropTarget* target_of(DropTargetInterface* self) { return com_object::object_of<DropTarget>(self); }

HRESULT STDMETHODCALLTYPE drag_enter(DropTargetInterface* self, IDataObject* data, DWORD, POINTL, DWORD* effect) {
    DropTarget* target = target_of(self);
    // Remembered because DragOver and DragLeave are given no data object to ask again.
    target->holds_files = carries_files(data);
    if (effect != nullptr) *effect = target->holds_files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (target->holds_files) {
        run_holding_failure([&] { target->report.report(target->report.context, LoopEventKind::files_hovered); });
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE drag_over(DropTargetInterface* self, DWORD, POINTL, DWORD* effect) {
    if (effect != nullptr) *effect = target_of(self)->holds_files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE drag_leave(DropTargetInterface* self) {
    DropTarget* target = target_of(self);
    if (target->holds_files) {
        // Reported only when drag_enter had reported files, so each such event follows a
        // files_hovered one.
        run_holding_failure([&] { target->report.report(target->report.context, LoopEventKind::other_window_event); });
    }
    target->holds_files = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE drop(DropTargetInterface* self, IDataObject*, DWORD, POINTL, DWORD* effect) {
    DropTarget* target = target_of(self);
    if (effect != nullptr) *effect = target->holds_files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    if (target->holds_files) {
        run_holding_failure([&] { target->report.report(target->report.context, LoopEventKind::files_dropped); });
    }
    // Cleared after the report, so nothing of this drag carries over into the next.
    target->holds_files = false;
    return S_OK;
}

// OLE calls by position, so the order here must match the slots of DropTargetVtbl.
constexpr DropTargetVtbl drop_target_vtbl = {
    com_object::query_interface<DropTarget, DropTargetInterface>,
    com_object::add_ref<DropTarget, DropTargetInterface>,
    com_object::release<DropTarget, DropTargetInterface>,
    drag_enter,
    drag_over,
    drag_leave,
    drop,
};

}  // namespace

HRESULT register_drop_target(HWND window, DropReport report) {
    auto* target = new DropTarget{{&drop_target_vtbl}, 1, report, false};
    // OLE keeps its own reference while the window is registered.
    const HRESULT result = RegisterDragDrop(window, reinterpret_cast<IDropTarget*>(&target->com));
    // Drops the creator's reference from the initial count of 1. If registration failed, no other
    // reference remains and the object is freed here.
    target->com.lpVtbl->Release(&target->com);
    return result;
}
