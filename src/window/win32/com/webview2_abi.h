// Our own declarations of the WebView2 COM interfaces this program calls or
// implements. Each interface is a struct holding its vtable pointer; each
// vtable lists every slot up to the highest one we use, in order, with
// placeholders for slots we never call, so the slot indices hold. Versioned
// interfaces are reached from their base with QueryInterface.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <eventtoken.h>

namespace webview2 {

// A slot we never call: its position is what matters.
using UnusedSlot = void*;

// Slots 0-2 of every interface.
template <class Self>
struct UnknownSlots {
    // Self is the interface itself, so a call passes the object pointer explicitly as the first
    // argument, as in object->lpVtbl->unknown.QueryInterface(object, ...). On success the returned
    // pointer carries a reference of its own, which the receiver has to release.
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(Self* self, REFIID iid, void** object);
    // Returns the new count. A pointer handed to a handler's Invoke is borrowed, so one that must
    // outlive that call needs this first.
    ULONG(STDMETHODCALLTYPE* AddRef)(Self* self);
    // Returns the count left. After this call the pointer may be dangling even when other holders
    // exist, because the caller no longer owns a share of the object.
    ULONG(STDMETHODCALLTYPE* Release)(Self* self);
};

// The underlying type is fixed to int because these values cross the binary interface as 32-bit
// arguments. The same goes for the enums below that are received through out pointers: the runtime
// writes exactly four bytes there.
enum WebResourceContext : int { web_resource_context_all = 0 };
// Unsigned is needed here: the value has all 32 bits set, so it does not fit an int and naming int
// as the underlying type would not compile.
enum WebResourceRequestSourceKinds : unsigned { web_resource_request_source_kinds_all = 0xFFFFFFFFu };
// The reason goes to MoveFocus on the controller; this one means that the host moved the focus by
// itself, not that the user tabbed into the page.
enum MoveFocusReason : int { move_focus_reason_programmatic = 0 };
// Later runtimes add kinds for frames and other processes: none of them is the page.
enum ProcessFailedKind : int { browser_process_exited = 0, render_process_exited = 1, render_process_unresponsive = 2 };
// SYSTEM_ is with Alt held, as WM_SYSKEYDOWN.
enum KeyEventKind : int { key_down = 0, key_up = 1, system_key_down = 2, system_key_up = 3 };

// Declares the vtable as an incomplete type and the interface as a struct with one pointer to it.
// That is enough for signatures to name interfaces in any order, although the vtables are defined
// later and refer to each other. The vtable is const, as all objects of one class share it. With
// the pointer as the sole member, an object of ours can begin with this struct and be cast back
// from it, as com_object::object_of does. The semicolon comes from the place of use.
#define TARNIX_WEBVIEW2_INTERFACE(name) \
    struct name##Vtbl;                  \
    struct name {                       \
        const name##Vtbl* lpVtbl;       \
    }

// All interfaces are declared before the first vtable, so that no vtable below depends on where
// another one stands. A new interface needs its line here, its vtable struct, and an identifier if
// it is to be queried for.
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Environment);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Environment10);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2ControllerOptions);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2EnvironmentOptions);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Controller);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2_4);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2_22);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Settings);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Settings3);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Settings4);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Settings5);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Settings6);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Settings9);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2WebResourceRequest);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2HttpRequestHeaders);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2HttpHeadersCollectionIterator);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2Deferral);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2NewWindowRequestedEventArgs);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2DownloadStartingEventArgs);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2NavigationStartingEventArgs);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2WebResourceResponse);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2WebResourceRequestedEventHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2NewWindowRequestedEventHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2WindowCloseRequestedEventHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2DownloadStartingEventHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2NavigationStartingEventHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2ExecuteScriptCompletedHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2WebMessageReceivedEventHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2ProcessFailedEventHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2ProcessFailedEventArgs);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2ZoomFactorChangedEventHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2AcceleratorKeyPressedEventHandler);
TARNIX_WEBVIEW2_INTERFACE(ICoreWebView2AcceleratorKeyPressedEventArgs);

#undef TARNIX_WEBVIEW2_INTERFACE

// {B96D755E-0319-4E92-A296-23436F46A1FC}, 8 slots
struct ICoreWebView2EnvironmentVtbl {
    // This member takes up three pointers, so the next one is slot 3. Each later member adds one
    // slot, or as many as its array holds; adding, removing or moving a member shifts every call
    // after it to a different function, with no compile error.
    UnknownSlots<ICoreWebView2Environment> unknown;
    // Starts the creation and returns before it is finished. The HRESULT here tells only whether
    // it started; the controller, or the error, comes later through the handler's Invoke, which
    // needs a message loop running on this thread.
    HRESULT(STDMETHODCALLTYPE* CreateCoreWebView2Controller)(
        ICoreWebView2Environment* self, HWND parent_window,
        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler);
    // The headers are one string with a newline between them, not an array. The response comes
    // back with a reference for the caller, who still has to release it after giving it to
    // put_Response.
    HRESULT(STDMETHODCALLTYPE* CreateWebResourceResponse)(ICoreWebView2Environment* self, IStream* content,
                                                          int status_code, LPCWSTR reason_phrase, LPCWSTR headers,
                                                          ICoreWebView2WebResourceResponse** response);
    // These trailing placeholders are never indexed; they only bring the struct to the full length
    // of the interface, 3 + 2 + 3 = 8 slots.
    UnusedSlot slot_5;
    UnusedSlot slot_6;
    UnusedSlot slot_7;
};

// {EE0EB9DF-6F12-46CE-B53F-3F47B9C928E0}, 23 slots
struct ICoreWebView2Environment10Vtbl {
    UnknownSlots<ICoreWebView2Environment10> unknown;
    // The name gives the first and last index, both included, so the length is last - first + 1:
    // 19 - 3 + 1 = 17. The next member is then slot 20, at byte 160 with 8-byte pointers. A length
    // wrong by one would make the call below land on a neighbouring function with other
    // parameters.
    UnusedSlot slots_3_to_19[17];
    // First step of creating a controller with options: get the options here, set them, then pass
    // them to the next slot of the same environment. An environment that does not answer the query
    // for this interface leaves the plain CreateCoreWebView2Controller.
    HRESULT(STDMETHODCALLTYPE* CreateCoreWebView2ControllerOptions)(ICoreWebView2Environment10* self,
                                                                    ICoreWebView2ControllerOptions** value);
    // Takes the same completion handler as the call without options, so one handler implementation
    // serves both ways. The options must be filled in before this call, as they are read for the
    // controller being created.
    HRESULT(STDMETHODCALLTYPE* CreateCoreWebView2ControllerWithOptions)(
        ICoreWebView2Environment10* self, HWND parent_window, ICoreWebView2ControllerOptions* options,
        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler);
    UnusedSlot slot_22;
};

// {12AAE616-8CCB-44EC-BCB3-EB1831881635}, 7 slots
struct ICoreWebView2ControllerOptionsVtbl {
    UnknownSlots<ICoreWebView2ControllerOptions> unknown;
    UnusedSlot slots_3_to_5[3];
    // Has to be set before the controller is created from these options; it does not change a
    // controller that exists already.
    HRESULT(STDMETHODCALLTYPE* put_IsInPrivateModeEnabled)(ICoreWebView2ControllerOptions* self, BOOL value);
};

// {2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}, 11 slots; implemented by us.
struct ICoreWebView2EnvironmentOptionsVtbl {
    // Here the runtime is the caller and our object the one called, so each slot is a typed
    // function and none is a placeholder: any of them may be called, and a null entry would crash
    // inside the runtime.
    UnknownSlots<ICoreWebView2EnvironmentOptions> unknown;
    // The string returned has to be allocated with CoTaskMemAlloc, since the caller frees it with
    // CoTaskMemFree. A pointer to a literal or to the object's own buffer would be freed as if it
    // were such a block. The same holds for the other two string getters of this interface.
    HRESULT(STDMETHODCALLTYPE* get_AdditionalBrowserArguments)(ICoreWebView2EnvironmentOptions* self, LPWSTR* value);
    HRESULT(STDMETHODCALLTYPE* put_AdditionalBrowserArguments)(ICoreWebView2EnvironmentOptions* self, LPCWSTR value);
    HRESULT(STDMETHODCALLTYPE* get_Language)(ICoreWebView2EnvironmentOptions* self, LPWSTR* value);
    HRESULT(STDMETHODCALLTYPE* put_Language)(ICoreWebView2EnvironmentOptions* self, LPCWSTR value);
    HRESULT(STDMETHODCALLTYPE* get_TargetCompatibleBrowserVersion)(ICoreWebView2EnvironmentOptions* self,
                                                                   LPWSTR* value);
    HRESULT(STDMETHODCALLTYPE* put_TargetCompatibleBrowserVersion)(ICoreWebView2EnvironmentOptions* self,
                                                                   LPCWSTR value);
    // BOOL is a 32-bit int, not a C++ bool, so an implementation must write a whole BOOL. Writing
    // one byte would leave the other three as they were and could turn FALSE into a nonzero value.
    HRESULT(STDMETHODCALLTYPE* get_AllowSingleSignOnUsingOSPrimaryAccount)(ICoreWebView2EnvironmentOptions* self,
                                                                          BOOL* allow);
    HRESULT(STDMETHODCALLTYPE* put_AllowSingleSignOnUsingOSPrimaryAccount)(ICoreWebView2EnvironmentOptions* self,
                                                                          BOOL allow);
};

// {4D00C0D1-9434-4EB6-8078-8697A560334F}, 26 slots
struct ICoreWebView2ControllerVtbl {
    UnknownSlots<ICoreWebView2Controller> unknown;
    UnusedSlot slot_3;
    // The getter comes before the setter in this interface, so slot 3 is skipped to reach this one
    // at slot 4. Hiding the controller does not close it.
    HRESULT(STDMETHODCALLTYPE* put_IsVisible)(ICoreWebView2Controller* self, BOOL is_visible);
    UnusedSlot slot_5;
    // The rectangle is passed by value and in the parent window's client coordinates. The runtime
    // does not follow the size of the parent by itself, so the bounds have to be set again
    // whenever that window is resized.
    HRESULT(STDMETHODCALLTYPE* put_Bounds)(ICoreWebView2Controller* self, RECT bounds);
    // A factor, not a percentage: 1.0 is 100 % and 1.5 is 150 %.
    HRESULT(STDMETHODCALLTYPE* get_ZoomFactor)(ICoreWebView2Controller* self, double* zoom_factor);
    // Setting the factor can itself raise ZoomFactorChanged, so a handler that sets it again needs
    // a condition under which it stops, or the two keep triggering each other.
    HRESULT(STDMETHODCALLTYPE* put_ZoomFactor)(ICoreWebView2Controller* self, double zoom_factor);
    // The token identifies the registration for a later removal. No removing slot is declared in
    // these vtables, so with them a handler stays registered as long as the object it was added
    // to, and must not rely on anything that goes earlier.
    HRESULT(STDMETHODCALLTYPE* add_ZoomFactorChanged)(ICoreWebView2Controller* self,
                                                      ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                                      EventRegistrationToken* token);
    UnusedSlot slots_10_to_11[2];
    HRESULT(STDMETHODCALLTYPE* MoveFocus)(ICoreWebView2Controller* self, MoveFocusReason reason);
    UnusedSlot slots_13_to_18[6];
    // Registered on the controller, not on the web view, and its handler gets the controller as
    // sender. It sits at slot 19: slots 13 to 18 are the six placeholders before it.
    HRESULT(STDMETHODCALLTYPE* add_AcceleratorKeyPressed)(ICoreWebView2Controller* self,
                                                          ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                          EventRegistrationToken* token);
    UnusedSlot slots_20_to_22[3];
    // The runtime cannot see the parent window move. Without this call on WM_MOVE and WM_MOVING,
    // things the page opens at screen positions, such as drop-down lists, can appear where the
    // window used to be.
    HRESULT(STDMETHODCALLTYPE* NotifyParentWindowPositionChanged)(ICoreWebView2Controller* self);
    // Shuts the web view down; releasing the pointers alone is not the same, since other
    // references may keep the object alive. Calls on the controller or its web view after this one
    // fail, so it belongs at the end, before the releases.
    HRESULT(STDMETHODCALLTYPE* Close)(ICoreWebView2Controller* self);
    // Returns a new reference at each call, separate from the controller's own, so the caller
    // releases it.
    HRESULT(STDMETHODCALLTYPE* get_CoreWebView2)(ICoreWebView2Controller* self, ICoreWebView2** core_web_view);
};

// {76ECEACB-0462-4D94-AC83-423A6793775E}, 61 slots
struct ICoreWebView2Vtbl {
    UnknownSlots<ICoreWebView2> unknown;
    // The base settings object. The numbered settings interfaces below are asked for from this one
    // with query, and each answer has its own reference to release.
    HRESULT(STDMETHODCALLTYPE* get_Settings)(ICoreWebView2* self, ICoreWebView2Settings** settings);
    UnusedSlot slot_4;
    // Only starts the navigation. Handlers, settings and document scripts that must hold for the
    // first page have to be in place before this call.
    HRESULT(STDMETHODCALLTYPE* Navigate)(ICoreWebView2* self, LPCWSTR uri);
    UnusedSlot slot_6;
    // Handlers added here see the top-level document's navigations. The handler type is shared
    // with the frame event at slot 17, and its arguments declare no member that tells the two
    // apart, so an object that serves both must know by itself which one it was added to.
    HRESULT(STDMETHODCALLTYPE* add_NavigationStarting)(ICoreWebView2* self,
                                                       ICoreWebView2NavigationStartingEventHandler* handler,
                                                       EventRegistrationToken* token);
    UnusedSlot slots_8_to_16[9];
    HRESULT(STDMETHODCALLTYPE* add_FrameNavigationStarting)(ICoreWebView2* self,
                                                            ICoreWebView2NavigationStartingEventHandler* handler,
                                                            EventRegistrationToken* token);
    UnusedSlot slots_18_to_24[7];
    HRESULT(STDMETHODCALLTYPE* add_ProcessFailed)(ICoreWebView2* self, ICoreWebView2ProcessFailedEventHandler* handler,
                                                  EventRegistrationToken* token);
    UnusedSlot slot_26;
    // Affects documents created after the script has been registered, not the one already loaded.
    // Registration is asynchronous: a page that depends on the script should be opened after the
    // completion handler has run.
    HRESULT(STDMETHODCALLTYPE* AddScriptToExecuteOnDocumentCreated)(
        ICoreWebView2* self, LPCWSTR javascript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler);
    UnusedSlot slot_28;
    // Runs in the document shown at that moment, and the answer comes later through the handler.
    // Calling it just before a navigation can therefore reach the old page.
    HRESULT(STDMETHODCALLTYPE* ExecuteScript)(ICoreWebView2* self, LPCWSTR javascript,
                                              ICoreWebView2ExecuteScriptCompletedHandler* handler);
    UnusedSlot slots_30_to_33[4];
    HRESULT(STDMETHODCALLTYPE* add_WebMessageReceived)(ICoreWebView2* self,
                                                       ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                       EventRegistrationToken* token);
    UnusedSlot slots_35_to_43[9];
    HRESULT(STDMETHODCALLTYPE* add_NewWindowRequested)(ICoreWebView2* self,
                                                       ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                       EventRegistrationToken* token);
    UnusedSlot slots_45_to_54[10];
    // Adding the handler is half of the work: the event is raised only for requests that match a
    // filter, so at least one filter has to be added as well, at slot 57 or through the later
    // interface with request kinds.
    HRESULT(STDMETHODCALLTYPE* add_WebResourceRequested)(ICoreWebView2* self,
                                                         ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                         EventRegistrationToken* token);
    UnusedSlot slot_56;
    // The uri is a pattern in which * stands for any run of characters and ? for one. Each call
    // adds a filter to those already there.
    HRESULT(STDMETHODCALLTYPE* AddWebResourceRequestedFilter)(ICoreWebView2* self, LPCWSTR uri,
                                                              WebResourceContext context);
    UnusedSlot slot_58;
    HRESULT(STDMETHODCALLTYPE* add_WindowCloseRequested)(ICoreWebView2* self,
                                                         ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                                         EventRegistrationToken* token);
    UnusedSlot slot_60;
};

// {20D02D59-6DF2-42DC-BD06-F98A694B1302}, 77 slots
struct ICoreWebView2_4Vtbl {
    UnknownSlots<ICoreWebView2_4> unknown;
    // The later interface repeats all slots of the earlier ones, so 61 of ICoreWebView2 and 11
    // more come before this event. Counting from slot 3 that is 72 placeholders, and the event is
    // slot 75. Casting a plain ICoreWebView2 pointer to this type would read past a shorter vtable
    // on an old runtime; query makes the check first.
    UnusedSlot slots_3_to_74[72];
    HRESULT(STDMETHODCALLTYPE* add_DownloadStarting)(ICoreWebView2_4* self,
                                                     ICoreWebView2DownloadStartingEventHandler* handler,
                                                     EventRegistrationToken* token);
    UnusedSlot slot_76;
};

// {DB75DFC7-A857-4632-A398-6969DDE26C0A}, 125 slots
struct ICoreWebView2_22Vtbl {
    UnknownSlots<ICoreWebView2_22> unknown;
    UnusedSlot slots_3_to_122[120];
    // Unlike the filter at slot 57, this one also takes the kinds of source, which lets it match
    // requests made by workers and not only by documents. An older runtime does not answer the
    // query for this interface, and then the older filter remains.
    HRESULT(STDMETHODCALLTYPE* AddWebResourceRequestedFilterWithRequestSourceKinds)(
        ICoreWebView2_22* self, LPCWSTR uri, WebResourceContext context, WebResourceRequestSourceKinds kinds);
    UnusedSlot slot_124;
};

// {E562E4F0-D7FA-43AC-8D71-C05150499F00}, 21 slots
struct ICoreWebView2SettingsVtbl {
    UnknownSlots<ICoreWebView2Settings> unknown;
    UnusedSlot slot_3;
    // Takes effect from the next navigation; the document already loaded keeps the value it
    // started with.
    HRESULT(STDMETHODCALLTYPE* put_IsScriptEnabled)(ICoreWebView2Settings* self, BOOL enabled);
    UnusedSlot slots_5_to_9[5];
    HRESULT(STDMETHODCALLTYPE* put_IsStatusBarEnabled)(ICoreWebView2Settings* self, BOOL enabled);
    UnusedSlot slot_11;
    HRESULT(STDMETHODCALLTYPE* put_AreDevToolsEnabled)(ICoreWebView2Settings* self, BOOL enabled);
    UnusedSlot slot_13;
    HRESULT(STDMETHODCALLTYPE* put_AreDefaultContextMenusEnabled)(ICoreWebView2Settings* self, BOOL enabled);
    UnusedSlot slots_15_to_17[3];
    // Governs the user's zoom by keys and wheel. put_ZoomFactor on the controller still works when
    // this is off.
    HRESULT(STDMETHODCALLTYPE* put_IsZoomControlEnabled)(ICoreWebView2Settings* self, BOOL enabled);
    UnusedSlot slots_19_to_20[2];
};

// {FDB5AB74-AF33-4854-84F0-0A631DEB5EBA}, 25 slots
struct ICoreWebView2Settings3Vtbl {
    UnknownSlots<ICoreWebView2Settings3> unknown;
    // Of these 21 placeholders, 18 cover slots 3 to 20 of the base settings and 3 cover slots 21
    // to 23, which puts the setter at slot 24.
    UnusedSlot slots_3_to_23[21];
    HRESULT(STDMETHODCALLTYPE* put_AreBrowserAcceleratorKeysEnabled)(ICoreWebView2Settings3* self, BOOL enabled);
};

// {CB56846C-4168-4D53-B04F-03B6D6796FF2}, 29 slots
struct ICoreWebView2Settings4Vtbl {
    UnknownSlots<ICoreWebView2Settings4> unknown;
    // Each settings interface contains the one before it: the 25 slots of ICoreWebView2Settings3
    // end at index 24, and three more placeholders follow before this setter at slot 28.
    UnusedSlot slots_3_to_27[25];
    HRESULT(STDMETHODCALLTYPE* put_IsGeneralAutofillEnabled)(ICoreWebView2Settings4* self, BOOL value);
};

// {183E7052-1D03-43A0-AB99-98E043B66B39}, 31 slots
struct ICoreWebView2Settings5Vtbl {
    UnknownSlots<ICoreWebView2Settings5> unknown;
    UnusedSlot slots_3_to_29[27];
    // Pinch zoom scales the picture of the page and is separate from the ZoomFactor of the
    // controller, so turning off one kind leaves the other as it was.
    HRESULT(STDMETHODCALLTYPE* put_IsPinchZoomEnabled)(ICoreWebView2Settings5* self, BOOL value);
};

// {11CB3ACD-9BC8-43B8-83BF-F40753714F87}, 33 slots
struct ICoreWebView2Settings6Vtbl {
    UnknownSlots<ICoreWebView2Settings6> unknown;
    UnusedSlot slots_3_to_31[29];
    HRESULT(STDMETHODCALLTYPE* put_IsSwipeNavigationEnabled)(ICoreWebView2Settings6* self, BOOL value);
};

// {0528A73B-E92D-49F4-927A-E547DDDAA37D}, 39 slots
struct ICoreWebView2Settings9Vtbl {
    UnknownSlots<ICoreWebView2Settings9> unknown;
    UnusedSlot slots_3_to_37[35];
    // Lets the page mark parts of itself as the window's title bar with the app-region style. It
    // is the newest of the settings declared here, so its query may give null on a runtime where
    // the others succeed.
    HRESULT(STDMETHODCALLTYPE* put_IsNonClientRegionSupportEnabled)(ICoreWebView2Settings9* self, BOOL value);
};

// {453E667F-12C7-49D4-BE6D-DDBE7956F57A}, 8 slots
struct ICoreWebView2WebResourceRequestedEventArgsVtbl {
    UnknownSlots<ICoreWebView2WebResourceRequestedEventArgs> unknown;
    // Gives the request with a reference of its own, to be released once its parts have been read.
    HRESULT(STDMETHODCALLTYPE* get_Request)(ICoreWebView2WebResourceRequestedEventArgs* self,
                                            ICoreWebView2WebResourceRequest** request);
    UnusedSlot slot_4;
    // Has to be called before Invoke returns, or before the deferral is completed if one was
    // taken. With no response set, the request goes on as it would have without the handler.
    HRESULT(STDMETHODCALLTYPE* put_Response)(ICoreWebView2WebResourceRequestedEventArgs* self,
                                             ICoreWebView2WebResourceResponse* response);
    // For an answer that is not ready when Invoke returns. It must be taken inside Invoke, and the
    // arguments must be kept with AddRef until the response has been put.
    HRESULT(STDMETHODCALLTYPE* GetDeferral)(ICoreWebView2WebResourceRequestedEventArgs* self,
                                            ICoreWebView2Deferral** deferral);
    HRESULT(STDMETHODCALLTYPE* get_ResourceContext)(ICoreWebView2WebResourceRequestedEventArgs* self,
                                                    WebResourceContext* context);
};

// {97055CD4-512C-4264-8B5F-E3F446CEA6A5}, 10 slots
struct ICoreWebView2WebResourceRequestVtbl {
    UnknownSlots<ICoreWebView2WebResourceRequest> unknown;
    // As with the other string getters on objects of the runtime, the caller owns the string and
    // frees it with CoTaskMemFree.
    HRESULT(STDMETHODCALLTYPE* get_Uri)(ICoreWebView2WebResourceRequest* self, LPWSTR* uri);
    UnusedSlot slot_4;
    HRESULT(STDMETHODCALLTYPE* get_Method)(ICoreWebView2WebResourceRequest* self, LPWSTR* method);
    UnusedSlot slot_6;
    // IStream comes from the system headers and has ordinary C++ methods, not an lpVtbl member, so
    // it is released with content->Release(); the release template of this namespace does not
    // compile for it.
    HRESULT(STDMETHODCALLTYPE* get_Content)(ICoreWebView2WebResourceRequest* self, IStream** content);
    UnusedSlot slot_8;
    HRESULT(STDMETHODCALLTYPE* get_Headers)(ICoreWebView2WebResourceRequest* self,
                                            ICoreWebView2HttpRequestHeaders** headers);
};

// {E86CAC0E-5523-465C-B536-8FB9FC8C8C60}, 9 slots
struct ICoreWebView2HttpRequestHeadersVtbl {
    UnknownSlots<ICoreWebView2HttpRequestHeaders> unknown;
    UnusedSlot slots_3_to_7[5];
    // The iterator starts at the first header. The usual loop asks get_HasCurrentHeader, reads
    // with GetCurrentHeader and then calls MoveNext, until the flag is FALSE. Asking first also
    // covers a request without headers.
    HRESULT(STDMETHODCALLTYPE* GetIterator)(ICoreWebView2HttpRequestHeaders* self,
                                            ICoreWebView2HttpHeadersCollectionIterator** iterator);
};

// {0702FC30-F43B-47BB-AB52-A42CB552AD9F}, 6 slots
struct ICoreWebView2HttpHeadersCollectionIteratorVtbl {
    UnknownSlots<ICoreWebView2HttpHeadersCollectionIterator> unknown;
    // Allocates two strings, the name and the value, and both have to be freed on each round of
    // the loop.
    HRESULT(STDMETHODCALLTYPE* GetCurrentHeader)(ICoreWebView2HttpHeadersCollectionIterator* self, LPWSTR* name,
                                                 LPWSTR* value);
    HRESULT(STDMETHODCALLTYPE* get_HasCurrentHeader)(ICoreWebView2HttpHeadersCollectionIterator* self,
                                                     BOOL* has_current);
    // Reaching the end is not an error: the call succeeds and has_next is FALSE, so the loop has
    // to test the flag and not just the HRESULT.
    HRESULT(STDMETHODCALLTYPE* MoveNext)(ICoreWebView2HttpHeadersCollectionIterator* self, BOOL* has_next);
};

// {C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0}, 4 slots
struct ICoreWebView2DeferralVtbl {
    UnknownSlots<ICoreWebView2Deferral> unknown;
    // Ends the wait that GetDeferral began. It has to be called on failure paths too, or the
    // request stays pending. Releasing the deferral comes after this.
    HRESULT(STDMETHODCALLTYPE* Complete)(ICoreWebView2Deferral* self);
};

// {34ACB11C-FC37-4418-9132-F9C21D1EAFB9}, 11 slots
struct ICoreWebView2NewWindowRequestedEventArgsVtbl {
    UnknownSlots<ICoreWebView2NewWindowRequestedEventArgs> unknown;
    UnusedSlot slots_3_to_5[3];
    // With TRUE and no window supplied, the runtime opens none, and the page's window.open gets
    // null.
    HRESULT(STDMETHODCALLTYPE* put_Handled)(ICoreWebView2NewWindowRequestedEventArgs* self, BOOL handled);
    UnusedSlot slots_7_to_10[4];
};

// {E99BBE21-43E9-4544-A732-282764EAFA60}, 11 slots
struct ICoreWebView2DownloadStartingEventArgsVtbl {
    UnknownSlots<ICoreWebView2DownloadStartingEventArgs> unknown;
    UnusedSlot slots_3_to_4[2];
    // Cancelling ends the download itself, while put_Handled with TRUE only hides the runtime's
    // own download display and lets the transfer go on.
    HRESULT(STDMETHODCALLTYPE* put_Cancel)(ICoreWebView2DownloadStartingEventArgs* self, BOOL cancel);
    HRESULT(STDMETHODCALLTYPE* get_ResultFilePath)(ICoreWebView2DownloadStartingEventArgs* self, LPWSTR* path);
    // Takes a full path including the file name. The path from get_ResultFilePath is the runtime's
    // suggestion, so its last part can be kept while the folder is changed.
    HRESULT(STDMETHODCALLTYPE* put_ResultFilePath)(ICoreWebView2DownloadStartingEventArgs* self, LPCWSTR path);
    UnusedSlot slot_8;
    HRESULT(STDMETHODCALLTYPE* put_Handled)(ICoreWebView2DownloadStartingEventArgs* self, BOOL handled);
    UnusedSlot slot_10;
};

// {5B495469-E119-438A-9B18-7604F25F2E49}, 10 slots
struct ICoreWebView2NavigationStartingEventArgsVtbl {
    UnknownSlots<ICoreWebView2NavigationStartingEventArgs> unknown;
    HRESULT(STDMETHODCALLTYPE* get_Uri)(ICoreWebView2NavigationStartingEventArgs* self, LPWSTR* uri);
    UnusedSlot slots_4_to_7[4];
    // Works only while the event is being handled: the navigation goes ahead once Invoke returns
    // without it.
    HRESULT(STDMETHODCALLTYPE* put_Cancel)(ICoreWebView2NavigationStartingEventArgs* self, BOOL cancel);
    UnusedSlot slot_9;
};

// {AAFCC94F-FA27-48FD-97DF-830EF75AAEC9}, 10 slots; only passed along.
struct ICoreWebView2WebResourceResponseVtbl {
    UnknownSlots<ICoreWebView2WebResourceResponse> unknown;
    UnusedSlot slots_3_to_9[7];
};

// {0F99A40C-E962-4207-9E92-E3D542EFF849}, 6 slots
struct ICoreWebView2WebMessageReceivedEventArgsVtbl {
    UnknownSlots<ICoreWebView2WebMessageReceivedEventArgs> unknown;
    // The address of the document that sent the message, which is what a handler compares when it
    // accepts messages from its own page only.
    HRESULT(STDMETHODCALLTYPE* get_Source)(ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* source);
    // Works for any message. A posted object {a: 1} arrives as {"a":1}, and a posted string hi
    // arrives as "hi" with its quotes.
    HRESULT(STDMETHODCALLTYPE* get_WebMessageAsJson)(ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* json);
    // Succeeds only when the page posted a string, which then comes without quotes. For an object
    // or a number it returns a failure, so the HRESULT has to be checked before the text is used
    // or freed.
    HRESULT(STDMETHODCALLTYPE* TryGetWebMessageAsString)(ICoreWebView2WebMessageReceivedEventArgs* self,
                                                         LPWSTR* text);
};

// {8155A9A4-1474-4A86-8CAE-151B0FA6B8CA}, 4 slots
struct ICoreWebView2ProcessFailedEventArgsVtbl {
    UnknownSlots<ICoreWebView2ProcessFailedEventArgs> unknown;
    // The number can be higher than the three named above, so code that switches on it needs a
    // default branch.
    HRESULT(STDMETHODCALLTYPE* get_ProcessFailedKind)(ICoreWebView2ProcessFailedEventArgs* self, ProcessFailedKind* kind);
};

// {9F760F8A-FB79-42BE-9990-7B56900FA9C7}, 9 slots
struct ICoreWebView2AcceleratorKeyPressedEventArgsVtbl {
    UnknownSlots<ICoreWebView2AcceleratorKeyPressedEventArgs> unknown;
    // Both 0 and 2 are a key going down, 1 and 3 a key going up. Testing for key_down alone would
    // miss keys pressed with Alt, such as Alt+Left, which arrives as 2.
    HRESULT(STDMETHODCALLTYPE* get_KeyEventKind)(ICoreWebView2AcceleratorKeyPressedEventArgs* self, KeyEventKind* kind);
    // Gives the key without its modifiers. The slots declared here hold no state of Ctrl or Shift,
    // so a handler has to read that elsewhere, for example with GetKeyState.
    HRESULT(STDMETHODCALLTYPE* get_VirtualKey)(ICoreWebView2AcceleratorKeyPressedEventArgs* self, UINT* virtual_key);
    UnusedSlot slots_5_to_7[3];
    // The runtime waits for this answer, so it has to be given before Invoke returns. Setting it
    // later has no effect on the key.
    HRESULT(STDMETHODCALLTYPE* put_Handled)(ICoreWebView2AcceleratorKeyPressedEventArgs* self, BOOL handled);
};

// The handlers below are implemented by us: 4 slots each.
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandlerVtbl {
    UnknownSlots<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> unknown;
    // When error_code is a failure there is no environment to use. The result is borrowed for the
    // length of the call, so a handler that stores it calls AddRef first.
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* self,
                                       HRESULT error_code, ICoreWebView2Environment* result);
};

struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandlerVtbl {
    UnknownSlots<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> unknown;
    // The same rule as for the environment: check error_code, then AddRef the controller before
    // keeping it. Without that reference it can be gone when Invoke returns.
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* self,
                                       HRESULT error_code, ICoreWebView2Controller* result);
};

struct ICoreWebView2WebResourceRequestedEventHandlerVtbl {
    UnknownSlots<ICoreWebView2WebResourceRequestedEventHandler> unknown;
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2WebResourceRequestedEventHandler* self, ICoreWebView2* sender,
                                       ICoreWebView2WebResourceRequestedEventArgs* args);
};

struct ICoreWebView2NewWindowRequestedEventHandlerVtbl {
    UnknownSlots<ICoreWebView2NewWindowRequestedEventHandler> unknown;
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2NewWindowRequestedEventHandler* self, ICoreWebView2* sender,
                                       ICoreWebView2NewWindowRequestedEventArgs* args);
};

struct ICoreWebView2WindowCloseRequestedEventHandlerVtbl {
    UnknownSlots<ICoreWebView2WindowCloseRequestedEventHandler> unknown;
    // The arguments are a plain IUnknown, as this event carries no data; the call itself is the
    // message. It is the system's own type, so its methods are called directly and not through
    // lpVtbl.
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2WindowCloseRequestedEventHandler* self, ICoreWebView2* sender,
                                       IUnknown* args);
};

struct ICoreWebView2DownloadStartingEventHandlerVtbl {
    UnknownSlots<ICoreWebView2DownloadStartingEventHandler> unknown;
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2DownloadStartingEventHandler* self, ICoreWebView2* sender,
                                       ICoreWebView2DownloadStartingEventArgs* args);
};

// NavigationStarting (the top-level document) and FrameNavigationStarting
// (a frame's) share the handler and its arguments.
struct ICoreWebView2NavigationStartingEventHandlerVtbl {
    UnknownSlots<ICoreWebView2NavigationStartingEventHandler> unknown;
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2NavigationStartingEventHandler* self, ICoreWebView2* sender,
                                       ICoreWebView2NavigationStartingEventArgs* args);
};

struct ICoreWebView2ExecuteScriptCompletedHandlerVtbl {
    UnknownSlots<ICoreWebView2ExecuteScriptCompletedHandler> unknown;
    // The text is JSON, not the bare value: a script that ends in the string abc gives "abc" with
    // quotes, and undefined gives null. The pointer is const and borrowed, so it is copied if
    // needed later and never freed here.
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2ExecuteScriptCompletedHandler* self, HRESULT error_code,
                                       LPCWSTR result_as_json);
};

struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandlerVtbl {
    UnknownSlots<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> unknown;
    // The id names the registered script and is valid during the call only. Its arrival with a
    // success code is the sign that documents created from now on will run the script.
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* self,
                                       HRESULT error_code, LPCWSTR id);
};

struct ICoreWebView2WebMessageReceivedEventHandlerVtbl {
    UnknownSlots<ICoreWebView2WebMessageReceivedEventHandler> unknown;
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2WebMessageReceivedEventHandler* self, ICoreWebView2* sender,
                                       ICoreWebView2WebMessageReceivedEventArgs* args);
};

struct ICoreWebView2ProcessFailedEventHandlerVtbl {
    UnknownSlots<ICoreWebView2ProcessFailedEventHandler> unknown;
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2ProcessFailedEventHandler* self, ICoreWebView2* sender,
                                       ICoreWebView2ProcessFailedEventArgs* args);
};

struct ICoreWebView2ZoomFactorChangedEventHandlerVtbl {
    UnknownSlots<ICoreWebView2ZoomFactorChangedEventHandler> unknown;
    // The new factor is not in the arguments; it is read from the sender with get_ZoomFactor.
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2ZoomFactorChangedEventHandler* self, ICoreWebView2Controller* sender,
                                       IUnknown* args);
};

struct ICoreWebView2AcceleratorKeyPressedEventHandlerVtbl {
    UnknownSlots<ICoreWebView2AcceleratorKeyPressedEventHandler> unknown;
    // The sender is borrowed. Since the runtime is waiting while this runs, longer work is better
    // posted to a window and done after the return.
    HRESULT(STDMETHODCALLTYPE* Invoke)(ICoreWebView2AcceleratorKeyPressedEventHandler* self,
                                       ICoreWebView2Controller* sender, ICoreWebView2AcceleratorKeyPressedEventArgs* args);
};

// Interface identifiers.
inline constexpr GUID iid_environment = {0xB96D755E, 0x0319, 0x4E92, {0xA2, 0x96, 0x23, 0x43, 0x6F, 0x46, 0xA1, 0xFC}};
// A GUID written as text splits its fourth and fifth groups into the eight bytes of the last
// member, in reading order: B53F-3F47B9C928E0 becomes B5, 3F, 3F, 47, B9, C9, 28, E0. The first
// three groups stay whole numbers.
inline constexpr GUID iid_environment10 = {0xEE0EB9DF, 0x6F12, 0x46CE, {0xB5, 0x3F, 0x3F, 0x47, 0xB9, 0xC9, 0x28, 0xE0}};
inline constexpr GUID iid_controller_options = {0x12AAE616, 0x8CCB, 0x44EC, {0xBC, 0xB3, 0xEB, 0x18, 0x31, 0x88, 0x16, 0x35}};
// Used in the other direction from most identifiers above: it is the one our own options object
// has to answer for, through Object::iid in com_object::query_interface.
inline constexpr GUID iid_environment_options = {0x2FDE08A8, 0x1E9A, 0x4766, {0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5}};
inline constexpr GUID iid_controller = {0x4D00C0D1, 0x9434, 0x4EB6, {0x80, 0x78, 0x86, 0x97, 0xA5, 0x60, 0x33, 0x4F}};
inline constexpr GUID iid_webview = {0x76ECEACB, 0x0462, 0x4D94, {0xAC, 0x83, 0x42, 0x3A, 0x67, 0x93, 0x77, 0x5E}};
inline constexpr GUID iid_webview_4 = {0x20D02D59, 0x6DF2, 0x42DC, {0xBD, 0x06, 0xF9, 0x8A, 0x69, 0x4B, 0x13, 0x02}};
inline constexpr GUID iid_webview_22 = {0xDB75DFC7, 0xA857, 0x4632, {0xA3, 0x98, 0x69, 0x69, 0xDD, 0xE2, 0x6C, 0x0A}};
inline constexpr GUID iid_settings = {0xE562E4F0, 0xD7FA, 0x43AC, {0x8D, 0x71, 0xC0, 0x51, 0x50, 0x49, 0x9F, 0x00}};
inline constexpr GUID iid_settings3 = {0xFDB5AB74, 0xAF33, 0x4854, {0x84, 0xF0, 0x0A, 0x63, 0x1D, 0xEB, 0x5E, 0xBA}};
inline constexpr GUID iid_settings4 = {0xCB56846C, 0x4168, 0x4D53, {0xB0, 0x4F, 0x03, 0xB6, 0xD6, 0x79, 0x6F, 0xF2}};
inline constexpr GUID iid_settings5 = {0x183E7052, 0x1D03, 0x43A0, {0xAB, 0x99, 0x98, 0xE0, 0x43, 0xB6, 0x6B, 0x39}};
inline constexpr GUID iid_settings6 = {0x11CB3ACD, 0x9BC8, 0x43B8, {0x83, 0xBF, 0xF4, 0x07, 0x53, 0x71, 0x4F, 0x87}};
inline constexpr GUID iid_settings9 = {0x0528A73B, 0xE92D, 0x49F4, {0x92, 0x7A, 0xE5, 0x47, 0xDD, 0xDA, 0xA3, 0x7D}};
inline constexpr GUID iid_web_resource_requested_event_args = {0x453E667F, 0x12C7, 0x49D4, {0xBE, 0x6D, 0xDD, 0xBE, 0x79, 0x56, 0xF5, 0x7A}};
inline constexpr GUID iid_web_resource_request = {0x97055CD4, 0x512C, 0x4264, {0x8B, 0x5F, 0xE3, 0xF4, 0x46, 0xCE, 0xA6, 0xA5}};
inline constexpr GUID iid_http_request_headers = {0xE86CAC0E, 0x5523, 0x465C, {0xB5, 0x36, 0x8F, 0xB9, 0xFC, 0x8C, 0x8C, 0x60}};
inline constexpr GUID iid_http_headers_collection_iterator = {0x0702FC30, 0xF43B, 0x47BB, {0xAB, 0x52, 0xA4, 0x2C, 0xB5, 0x52, 0xAD, 0x9F}};
inline constexpr GUID iid_deferral = {0xC10E7F7B, 0xB585, 0x46F0, {0xA6, 0x23, 0x8B, 0xEF, 0xBF, 0x3E, 0x4E, 0xE0}};
inline constexpr GUID iid_new_window_requested_event_args = {0x34ACB11C, 0xFC37, 0x4418, {0x91, 0x32, 0xF9, 0xC2, 0x1D, 0x1E, 0xAF, 0xB9}};
inline constexpr GUID iid_download_starting_event_args = {0xE99BBE21, 0x43E9, 0x4544, {0xA7, 0x32, 0x28, 0x27, 0x64, 0xEA, 0xFA, 0x60}};
inline constexpr GUID iid_navigation_starting_event_args = {0x5B495469, 0xE119, 0x438A, {0x9B, 0x18, 0x76, 0x04, 0xF2, 0x5F, 0x2E, 0x49}};
inline constexpr GUID iid_web_resource_response = {0xAAFCC94F, 0xFA27, 0x48FD, {0x97, 0xDF, 0x83, 0x0E, 0xF7, 0x5A, 0xAE, 0xC9}};
// The identifiers of the handlers are the ones the runtime may ask our objects for. An object
// whose Object::iid holds the wrong one still compiles, but answers E_NOINTERFACE to a query for
// its real interface.
inline constexpr GUID iid_environment_completed_handler = {0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
inline constexpr GUID iid_controller_completed_handler = {0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};
inline constexpr GUID iid_web_resource_requested_event_handler = {0xAB00B74C, 0x15F1, 0x4646, {0x80, 0xE8, 0xE7, 0x63, 0x41, 0xD2, 0x5D, 0x71}};
inline constexpr GUID iid_new_window_requested_event_handler = {0xD4C185FE, 0xC81C, 0x4989, {0x97, 0xAF, 0x2D, 0x3F, 0xA7, 0xAB, 0x56, 0x51}};
inline constexpr GUID iid_window_close_requested_event_handler = {0x5C19E9E0, 0x092F, 0x486B, {0xAF, 0xFA, 0xCA, 0x82, 0x31, 0x91, 0x30, 0x39}};
inline constexpr GUID iid_download_starting_event_handler = {0xEFEDC989, 0xC396, 0x41CA, {0x83, 0xF7, 0x07, 0xF8, 0x45, 0xA5, 0x57, 0x24}};
inline constexpr GUID iid_navigation_starting_event_handler = {0x9ADBE429, 0xF36D, 0x432B, {0x9D, 0xDC, 0xF8, 0x88, 0x1F, 0xBD, 0x76, 0xE3}};
inline constexpr GUID iid_execute_script_completed_handler = {0x49511172, 0xCC67, 0x4BCA, {0x99, 0x23, 0x13, 0x71, 0x12, 0xF4, 0xC4, 0xCC}};
inline constexpr GUID iid_add_script_completed_handler = {0xB99369F3, 0x9B11, 0x47B5, {0xBC, 0x6F, 0x8E, 0x78, 0x95, 0xFC, 0xEA, 0x17}};
inline constexpr GUID iid_web_message_received_event_handler = {0x57213F19, 0x00E6, 0x49FA, {0x8E, 0x07, 0x89, 0x8E, 0xA0, 0x1E, 0xCB, 0xD2}};
inline constexpr GUID iid_web_message_received_event_args = {0x0F99A40C, 0xE962, 0x4207, {0x9E, 0x92, 0xE3, 0xD5, 0x42, 0xEF, 0xF8, 0x49}};
inline constexpr GUID iid_process_failed_event_handler = {0x79E0AEA4, 0x990B, 0x42D9, {0xAA, 0x1D, 0x0F, 0xCC, 0x2E, 0x5B, 0xC7, 0xF1}};
inline constexpr GUID iid_process_failed_event_args = {0x8155A9A4, 0x1474, 0x4A86, {0x8C, 0xAE, 0x15, 0x1B, 0x0F, 0xA6, 0xB8, 0xCA}};
inline constexpr GUID iid_zoom_factor_changed_event_handler = {0xB52D71D6, 0xC4DF, 0x4543, {0xA9, 0x0C, 0x64, 0xA3, 0xE6, 0x0F, 0x38, 0xCB}};
inline constexpr GUID iid_accelerator_key_pressed_event_handler = {0xB29C7E28, 0xFA79, 0x41A8, {0x8E, 0x44, 0x65, 0x81, 0x1C, 0x76, 0xDC, 0xB2}};
inline constexpr GUID iid_accelerator_key_pressed_event_args = {0x9F760F8A, 0xFB79, 0x42BE, {0x99, 0x90, 0x7B, 0x56, 0x90, 0x0F, 0xA9, 0xC7}};

// The loader's entry point, looked up by name in WebView2Loader.dll.
using CreateEnvironmentWithOptions = HRESULT(STDMETHODCALLTYPE*)(
    PCWSTR browser_executable_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// Releases through slot 2 and forgets the pointer; null is fine.
template <class Interface>
void release(Interface*& object) {
    // Gives up the caller's one reference; the object goes away only if that was the last. This is
    // the calling side, whereas com_object::release is what slot 2 of our own objects runs.
    if (object != nullptr) object->lpVtbl->unknown.Release(object);
    // The parameter is a reference to the caller's pointer, so this clears the original. A second
    // release of the same variable then does nothing instead of dropping a reference that is not
    // ours, but other copies of the pointer are not cleared.
    object = nullptr;
}

// QueryInterface for a versioned or sibling interface: null when the object
// does not offer it.
template <class Wanted, class Interface>
Wanted* query(Interface* object, const GUID& iid) {
    // QueryInterface writes through a void**, so an untyped pointer receives the answer and is
    // converted at the end.
    void* wanted = nullptr;
    // A null object and a refused interface both give null, so a caller can pass on the result of
    // an earlier query unchecked and test once. The reason for a failure is lost here; the HRESULT
    // is not returned.
    if (object == nullptr || FAILED(object->lpVtbl->unknown.QueryInterface(object, iid, &wanted))) return nullptr;
    // The result has its own reference, and the one on object is untouched, so both are released
    // separately. Wanted and iid must belong together, as in
    // query<ICoreWebView2Settings3>(settings, iid_settings3): nothing compares them, and a
    // mismatch would call slots through the wrong vtable layout.
    return static_cast<Wanted*>(wanted);
}

}  // namespace webview2
