// IUnknown for the COM objects we implement ourselves (the environment
// options, the completion and event handlers). Each object is a plain struct
// whose first member is the interface (its vtable pointer), followed by a
// reference count and the object's own fields; these functions fill slots 0-2.
// Everything runs on the main thread's single-threaded apartment, so the count
// needs no atomics.
#pragma once

#include <windows.h>

namespace com_object {

template <class Object, class Interface>
Object* object_of(Interface* self) {
    return reinterpret_cast<Object*>(self);
}

// Answers IUnknown and Object::iid.
template <class Object, class Interface>
HRESULT STDMETHODCALLTYPE query_interface(Interface* self, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, Object::iid)) {
        ++object_of<Object>(self)->refs;
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

template <class Object, class Interface>
ULONG STDMETHODCALLTYPE add_ref(Interface* self) {
    return ++object_of<Object>(self)->refs;
}

// Deletes the object (made with new) when the last reference goes.
template <class Object, class Interface>
ULONG STDMETHODCALLTYPE release(Interface* self) {
    Object* object = object_of<Object>(self);
    const ULONG left = --object->refs;
    if (left == 0) delete object;
    return left;
}

}  // namespace com_object
