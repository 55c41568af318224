// Our WebView2 declarations against the interface facts: every interface's
// identifier, the slot index of every method we call or implement, and the
// total slot count where we implement or pad to it. The expected values are
// written from the interface facts sheet, never from our declarations.
#include "window/win32/com/webview2_abi.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using namespace webview2;

// A COM method is called by its position in the table, so a misplaced member would compile and
// then call a different function. The offset is compared in pointer units, which makes the check
// hold for either pointer size: slot 25 is byte 200 in a 64-bit build and byte 100 in a 32-bit
// one. A mismatch stops the build and names the member.
#define SLOT(vtbl, member, index) \
    static_assert(offsetof(vtbl, member) == (index) * sizeof(void*), #vtbl "::" #member " is slot " #index)
// Checks the length of a whole table, which the slot checks alone cannot do: members missing after
// the last checked one would go unnoticed. The count includes the three IUnknown slots.
#define SLOTS(vtbl, count) static_assert(sizeof(vtbl) == (count) * sizeof(void*), #vtbl " has " #count " slots")

// The IUnknown part is checked member by member only here. It fills slots 0 to 2, which is why an
// interface's own methods start at 3 in the tables below.
SLOT(ICoreWebView2EnvironmentVtbl, unknown.QueryInterface, 0);
SLOT(ICoreWebView2EnvironmentVtbl, unknown.AddRef, 1);
SLOT(ICoreWebView2EnvironmentVtbl, unknown.Release, 2);
SLOT(ICoreWebView2EnvironmentVtbl, CreateCoreWebView2Controller, 3);
SLOT(ICoreWebView2EnvironmentVtbl, CreateWebResourceResponse, 4);
// The last method checked by name is in slot 4, so slots 5 to 7 are held only by this total.
SLOTS(ICoreWebView2EnvironmentVtbl, 8);

// A numbered interface extends the earlier ones, so its table begins with all their slots and its
// own methods come last. Leaving out one inherited slot would shift both of these calls by one.
SLOT(ICoreWebView2Environment10Vtbl, CreateCoreWebView2ControllerOptions, 20);
SLOT(ICoreWebView2Environment10Vtbl, CreateCoreWebView2ControllerWithOptions, 21);
SLOTS(ICoreWebView2Environment10Vtbl, 23);

// Slot 6 is the last of seven, so a setter swapped with the getter before it would be caught here.
SLOT(ICoreWebView2ControllerOptionsVtbl, put_IsInPrivateModeEnabled, 6);
SLOTS(ICoreWebView2ControllerOptionsVtbl, 7);

// These eight accessors fill slots 3 to 10 without a gap, and with the three of IUnknown they make
// the full 11. Every entry is pinned, so any reordering of the getters and setters breaks the
// build.
SLOT(ICoreWebView2EnvironmentOptionsVtbl, get_AdditionalBrowserArguments, 3);
SLOT(ICoreWebView2EnvironmentOptionsVtbl, put_AdditionalBrowserArguments, 4);
SLOT(ICoreWebView2EnvironmentOptionsVtbl, get_Language, 5);
SLOT(ICoreWebView2EnvironmentOptionsVtbl, put_Language, 6);
SLOT(ICoreWebView2EnvironmentOptionsVtbl, get_TargetCompatibleBrowserVersion, 7);
SLOT(ICoreWebView2EnvironmentOptionsVtbl, put_TargetCompatibleBrowserVersion, 8);
SLOT(ICoreWebView2EnvironmentOptionsVtbl, get_AllowSingleSignOnUsingOSPrimaryAccount, 9);
SLOT(ICoreWebView2EnvironmentOptionsVtbl, put_AllowSingleSignOnUsingOSPrimaryAccount, 10);
SLOTS(ICoreWebView2EnvironmentOptionsVtbl, 11);

// Only some slots are named, but the offsets also fix how many entries lie between them. MoveFocus
// at 12 and add_AcceleratorKeyPressed at 19, for instance, leave exactly six slots in between, 13
// to 18, whatever those members are called.
SLOT(ICoreWebView2ControllerVtbl, put_IsVisible, 4);
SLOT(ICoreWebView2ControllerVtbl, put_Bounds, 6);
SLOT(ICoreWebView2ControllerVtbl, get_ZoomFactor, 7);
SLOT(ICoreWebView2ControllerVtbl, put_ZoomFactor, 8);
SLOT(ICoreWebView2ControllerVtbl, add_ZoomFactorChanged, 9);
SLOT(ICoreWebView2ControllerVtbl, MoveFocus, 12);
SLOT(ICoreWebView2ControllerVtbl, add_AcceleratorKeyPressed, 19);
SLOT(ICoreWebView2ControllerVtbl, NotifyParentWindowPositionChanged, 23);
SLOT(ICoreWebView2ControllerVtbl, Close, 24);
// The last slot, 25, and the total of 26 agree: nothing may be added after it.
SLOT(ICoreWebView2ControllerVtbl, get_CoreWebView2, 25);
SLOTS(ICoreWebView2ControllerVtbl, 26);

// The base table that the numbered web view interfaces below extend. Events take two neighbouring
// slots, add and then remove, so add_WindowCloseRequested at 59 leaves 60 for its remove method
// and the total is 61.
SLOT(ICoreWebView2Vtbl, get_Settings, 3);
SLOT(ICoreWebView2Vtbl, Navigate, 5);
SLOT(ICoreWebView2Vtbl, add_NavigationStarting, 7);
SLOT(ICoreWebView2Vtbl, add_FrameNavigationStarting, 17);
SLOT(ICoreWebView2Vtbl, add_ProcessFailed, 25);
SLOT(ICoreWebView2Vtbl, AddScriptToExecuteOnDocumentCreated, 27);
SLOT(ICoreWebView2Vtbl, ExecuteScript, 29);
SLOT(ICoreWebView2Vtbl, add_WebMessageReceived, 34);
SLOT(ICoreWebView2Vtbl, add_NewWindowRequested, 44);
SLOT(ICoreWebView2Vtbl, add_WebResourceRequested, 55);
SLOT(ICoreWebView2Vtbl, AddWebResourceRequestedFilter, 57);
SLOT(ICoreWebView2Vtbl, add_WindowCloseRequested, 59);
SLOTS(ICoreWebView2Vtbl, 61);

// The first 61 slots are those of the base interface. The 14 slots from 61 to 74 must therefore be
// present, even if only as padding, for add_DownloadStarting to land at 75.
SLOT(ICoreWebView2_4Vtbl, add_DownloadStarting, 75);
SLOTS(ICoreWebView2_4Vtbl, 77);
// The same rule over a longer chain: a single slot lost anywhere among the 123 before this method
// would make the call run another one.
SLOT(ICoreWebView2_22Vtbl, AddWebResourceRequestedFilterWithRequestSourceKinds, 123);
SLOTS(ICoreWebView2_22Vtbl, 125);

// Each setting is a getter followed by its setter, so a setter sits one slot after its getter.
// Swapping the two would pass a value where the runtime expects a pointer to write through.
SLOT(ICoreWebView2SettingsVtbl, put_IsScriptEnabled, 4);
SLOT(ICoreWebView2SettingsVtbl, put_IsStatusBarEnabled, 10);
SLOT(ICoreWebView2SettingsVtbl, put_AreDevToolsEnabled, 12);
SLOT(ICoreWebView2SettingsVtbl, put_AreDefaultContextMenusEnabled, 14);
SLOT(ICoreWebView2SettingsVtbl, put_IsZoomControlEnabled, 18);
SLOTS(ICoreWebView2SettingsVtbl, 21);
// The settings tables grow by version: 21 slots in the base, then 25, 29, 31, 33 and 39 in the
// ones checked here. In each of the extended tables the checked setter is the last entry, so its
// slot is the total less one, such as 28 of 29.
SLOT(ICoreWebView2Settings4Vtbl, put_IsGeneralAutofillEnabled, 28);
SLOTS(ICoreWebView2Settings4Vtbl, 29);
SLOT(ICoreWebView2Settings5Vtbl, put_IsPinchZoomEnabled, 30);
SLOTS(ICoreWebView2Settings5Vtbl, 31);
SLOT(ICoreWebView2Settings6Vtbl, put_IsSwipeNavigationEnabled, 32);
SLOTS(ICoreWebView2Settings6Vtbl, 33);
SLOT(ICoreWebView2Settings9Vtbl, put_IsNonClientRegionSupportEnabled, 38);
SLOTS(ICoreWebView2Settings9Vtbl, 39);

// Slot 4 is left unnamed between get_Request and put_Response; it is the response getter, and
// dropping it would move the three methods after it.
SLOT(ICoreWebView2WebResourceRequestedEventArgsVtbl, get_Request, 3);
SLOT(ICoreWebView2WebResourceRequestedEventArgsVtbl, put_Response, 5);
SLOT(ICoreWebView2WebResourceRequestedEventArgsVtbl, GetDeferral, 6);
SLOT(ICoreWebView2WebResourceRequestedEventArgsVtbl, get_ResourceContext, 7);
SLOTS(ICoreWebView2WebResourceRequestedEventArgsVtbl, 8);

// The getters are two apart because a setter follows each of the first three. The headers have no
// setter, so slot 9 ends the table at 10.
SLOT(ICoreWebView2WebResourceRequestVtbl, get_Uri, 3);
SLOT(ICoreWebView2WebResourceRequestVtbl, get_Method, 5);
SLOT(ICoreWebView2WebResourceRequestVtbl, get_Content, 7);
SLOT(ICoreWebView2WebResourceRequestVtbl, get_Headers, 9);
SLOTS(ICoreWebView2WebResourceRequestVtbl, 10);

// GetIterator comes after five other header methods, slots 3 to 7, and closes the table.
SLOT(ICoreWebView2HttpRequestHeadersVtbl, GetIterator, 8);
SLOTS(ICoreWebView2HttpRequestHeadersVtbl, 9);
// A loop over the headers uses all three methods, and together with IUnknown they are the whole
// table.
SLOT(ICoreWebView2HttpHeadersCollectionIteratorVtbl, GetCurrentHeader, 3);
SLOT(ICoreWebView2HttpHeadersCollectionIteratorVtbl, get_HasCurrentHeader, 4);
SLOT(ICoreWebView2HttpHeadersCollectionIteratorVtbl, MoveNext, 5);
SLOTS(ICoreWebView2HttpHeadersCollectionIteratorVtbl, 6);

// Belongs to the settings chain above: four slots more than the base 21, with the setter last.
SLOT(ICoreWebView2Settings3Vtbl, put_AreBrowserAcceleratorKeysEnabled, 24);
SLOTS(ICoreWebView2Settings3Vtbl, 25);

SLOT(ICoreWebView2ProcessFailedEventArgsVtbl, get_ProcessFailedKind, 3);
SLOTS(ICoreWebView2ProcessFailedEventArgsVtbl, 4);
// Slots 5 to 7 lie between the key's code and put_Handled, so the offset of put_Handled also
// checks that three entries are kept there.
SLOT(ICoreWebView2AcceleratorKeyPressedEventArgsVtbl, get_KeyEventKind, 3);
SLOT(ICoreWebView2AcceleratorKeyPressedEventArgsVtbl, get_VirtualKey, 4);
SLOT(ICoreWebView2AcceleratorKeyPressedEventArgsVtbl, put_Handled, 8);

// Complete is the only method of its own, so the table is IUnknown plus one.
SLOT(ICoreWebView2DeferralVtbl, Complete, 3);
SLOTS(ICoreWebView2DeferralVtbl, 4);
// Four more entries follow put_Handled, in slots 7 to 10, and only the total accounts for them.
SLOT(ICoreWebView2NewWindowRequestedEventArgsVtbl, put_Handled, 6);
SLOTS(ICoreWebView2NewWindowRequestedEventArgsVtbl, 11);
// Cancel, the result path and Handled are getter and setter pairs, so the setters fall on the odd
// slots 5, 7 and 9.
SLOT(ICoreWebView2DownloadStartingEventArgsVtbl, put_Cancel, 5);
SLOT(ICoreWebView2DownloadStartingEventArgsVtbl, get_ResultFilePath, 6);
SLOT(ICoreWebView2DownloadStartingEventArgsVtbl, put_ResultFilePath, 7);
SLOT(ICoreWebView2DownloadStartingEventArgsVtbl, put_Handled, 9);
SLOTS(ICoreWebView2DownloadStartingEventArgsVtbl, 11);
SLOT(ICoreWebView2NavigationStartingEventArgsVtbl, get_Uri, 3);
SLOT(ICoreWebView2NavigationStartingEventArgsVtbl, put_Cancel, 8);
SLOTS(ICoreWebView2NavigationStartingEventArgsVtbl, 10);
// Only the length is checked for the response, so a change in the order of its members would not
// be noticed here.
SLOTS(ICoreWebView2WebResourceResponseVtbl, 10);
// Three getters fill slots 3 to 5. The two that read the message have the same shape, so swapping
// them would compile and return the other form of the text.
SLOT(ICoreWebView2WebMessageReceivedEventArgsVtbl, get_Source, 3);
SLOT(ICoreWebView2WebMessageReceivedEventArgsVtbl, get_WebMessageAsJson, 4);
SLOT(ICoreWebView2WebMessageReceivedEventArgsVtbl, TryGetWebMessageAsString, 5);
SLOTS(ICoreWebView2WebMessageReceivedEventArgsVtbl, 6);

// From here on the direction is reversed: these are callbacks, whose tables the runtime calls
// into. Each one is IUnknown plus Invoke, so Invoke must be slot 3 and the table 4 slots long. A
// handler added later needs the same two checks.
SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandlerVtbl, 4);
SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2CreateCoreWebView2ControllerCompletedHandlerVtbl, 4);
SLOT(ICoreWebView2WebResourceRequestedEventHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2WebResourceRequestedEventHandlerVtbl, 4);
SLOT(ICoreWebView2NewWindowRequestedEventHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2NewWindowRequestedEventHandlerVtbl, 4);
SLOT(ICoreWebView2WindowCloseRequestedEventHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2WindowCloseRequestedEventHandlerVtbl, 4);
SLOT(ICoreWebView2DownloadStartingEventHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2DownloadStartingEventHandlerVtbl, 4);
SLOT(ICoreWebView2NavigationStartingEventHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2NavigationStartingEventHandlerVtbl, 4);
SLOT(ICoreWebView2ExecuteScriptCompletedHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2ExecuteScriptCompletedHandlerVtbl, 4);
SLOT(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandlerVtbl, 4);
SLOT(ICoreWebView2WebMessageReceivedEventHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2WebMessageReceivedEventHandlerVtbl, 4);
SLOT(ICoreWebView2ProcessFailedEventHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2ProcessFailedEventHandlerVtbl, 4);
SLOT(ICoreWebView2ZoomFactorChangedEventHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2ZoomFactorChangedEventHandlerVtbl, 4);
SLOT(ICoreWebView2AcceleratorKeyPressedEventHandlerVtbl, Invoke, 3);
SLOTS(ICoreWebView2AcceleratorKeyPressedEventHandlerVtbl, 4);

// The runtime passes these by value and by pointer in its own layout.
static_assert(sizeof(EventRegistrationToken) == 8);
// An enum's size depends on its underlying type, and four bytes is what the runtime reads and
// writes. With a wider type, a getter filling in four bytes through a pointer would leave the rest
// of the variable unset.
static_assert(sizeof(WebResourceContext) == 4 && sizeof(WebResourceRequestSourceKinds) == 4);
static_assert(sizeof(MoveFocusReason) == 4);
static_assert(sizeof(ProcessFailedKind) == 4 && sizeof(KeyEventKind) == 4);
// These numbers cross the interface as plain integers, so a reordered enum would still compile but
// take one kind of failure for another.
static_assert(browser_process_exited == 0 && render_process_exited == 1 && render_process_unresponsive == 2);
static_assert(key_down == 0 && key_up == 1 && system_key_down == 2 && system_key_up == 3);
// All 32 bits set, which needs an unsigned type: as a signed 32-bit value the same bits would read
// as -1.
static_assert(web_resource_request_source_kinds_all == 4294967295u);

// The text form is 38 characters with braces and hyphens, and the terminating null makes 39, so 40
// is enough. It is pure ASCII, so narrowing each wide character loses nothing.
std::string guid_text(const GUID& guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return std::string(text, text + wcslen(text));
}

// A wrong identifier compiles and shows only at run time, when QueryInterface refuses the
// interface. The comparison is made on text, so the expected values need the same braces and upper
// case digits that StringFromGUID2 writes.
TEST(WebView2Abi, InterfaceIdentifiersAreTheRuntimes) {
    struct Case {
        const char* name;
        // A reference, so each row reads the declared constant itself and not a copy.
        const GUID& iid;
        const char* text;
    };
    const Case cases[] = {
        {"ICoreWebView2Environment", iid_environment, "{B96D755E-0319-4E92-A296-23436F46A1FC}"},
        {"ICoreWebView2Environment10", iid_environment10, "{EE0EB9DF-6F12-46CE-B53F-3F47B9C928E0}"},
        {"ICoreWebView2ControllerOptions", iid_controller_options, "{12AAE616-8CCB-44EC-BCB3-EB1831881635}"},
        {"ICoreWebView2EnvironmentOptions", iid_environment_options, "{2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}"},
        {"ICoreWebView2Controller", iid_controller, "{4D00C0D1-9434-4EB6-8078-8697A560334F}"},
        {"ICoreWebView2", iid_webview, "{76ECEACB-0462-4D94-AC83-423A6793775E}"},
        {"ICoreWebView2_4", iid_webview_4, "{20D02D59-6DF2-42DC-BD06-F98A694B1302}"},
        {"ICoreWebView2_22", iid_webview_22, "{DB75DFC7-A857-4632-A398-6969DDE26C0A}"},
        {"ICoreWebView2Settings", iid_settings, "{E562E4F0-D7FA-43AC-8D71-C05150499F00}"},
        {"ICoreWebView2Settings3", iid_settings3, "{FDB5AB74-AF33-4854-84F0-0A631DEB5EBA}"},
        {"ICoreWebView2Settings4", iid_settings4, "{CB56846C-4168-4D53-B04F-03B6D6796FF2}"},
        {"ICoreWebView2Settings5", iid_settings5, "{183E7052-1D03-43A0-AB99-98E043B66B39}"},
        {"ICoreWebView2Settings6", iid_settings6, "{11CB3ACD-9BC8-43B8-83BF-F40753714F87}"},
        {"ICoreWebView2Settings9", iid_settings9, "{0528A73B-E92D-49F4-927A-E547DDDAA37D}"},
        {"ICoreWebView2WebResourceRequestedEventArgs", iid_web_resource_requested_event_args,
         "{453E667F-12C7-49D4-BE6D-DDBE7956F57A}"},
        {"ICoreWebView2WebResourceRequest", iid_web_resource_request, "{97055CD4-512C-4264-8B5F-E3F446CEA6A5}"},
        {"ICoreWebView2HttpRequestHeaders", iid_http_request_headers, "{E86CAC0E-5523-465C-B536-8FB9FC8C8C60}"},
        {"ICoreWebView2HttpHeadersCollectionIterator", iid_http_headers_collection_iterator,
         "{0702FC30-F43B-47BB-AB52-A42CB552AD9F}"},
        {"ICoreWebView2Deferral", iid_deferral, "{C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0}"},
        {"ICoreWebView2NewWindowRequestedEventArgs", iid_new_window_requested_event_args,
         "{34ACB11C-FC37-4418-9132-F9C21D1EAFB9}"},
        {"ICoreWebView2DownloadStartingEventArgs", iid_download_starting_event_args,
         "{E99BBE21-43E9-4544-A732-282764EAFA60}"},
        {"ICoreWebView2NavigationStartingEventArgs", iid_navigation_starting_event_args,
         "{5B495469-E119-438A-9B18-7604F25F2E49}"},
        {"ICoreWebView2WebResourceResponse", iid_web_resource_response, "{AAFCC94F-FA27-48FD-97DF-830EF75AAEC9}"},
        {"ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler", iid_environment_completed_handler,
         "{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}"},
        {"ICoreWebView2CreateCoreWebView2ControllerCompletedHandler", iid_controller_completed_handler,
         "{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}"},
        {"ICoreWebView2WebResourceRequestedEventHandler", iid_web_resource_requested_event_handler,
         "{AB00B74C-15F1-4646-80E8-E76341D25D71}"},
        {"ICoreWebView2NewWindowRequestedEventHandler", iid_new_window_requested_event_handler,
         "{D4C185FE-C81C-4989-97AF-2D3FA7AB5651}"},
        {"ICoreWebView2WindowCloseRequestedEventHandler", iid_window_close_requested_event_handler,
         "{5C19E9E0-092F-486B-AFFA-CA8231913039}"},
        {"ICoreWebView2DownloadStartingEventHandler", iid_download_starting_event_handler,
         "{EFEDC989-C396-41CA-83F7-07F845A55724}"},
        {"ICoreWebView2NavigationStartingEventHandler", iid_navigation_starting_event_handler,
         "{9ADBE429-F36D-432B-9DDC-F8881FBD76E3}"},
        {"ICoreWebView2ExecuteScriptCompletedHandler", iid_execute_script_completed_handler,
         "{49511172-CC67-4BCA-9923-137112F4C4CC}"},
        {"ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler", iid_add_script_completed_handler,
         "{B99369F3-9B11-47B5-BC6F-8E7895FCEA17}"},
        {"ICoreWebView2WebMessageReceivedEventHandler", iid_web_message_received_event_handler,
         "{57213F19-00E6-49FA-8E07-898EA01ECBD2}"},
        {"ICoreWebView2WebMessageReceivedEventArgs", iid_web_message_received_event_args,
         "{0F99A40C-E962-4207-9E92-E3D542EFF849}"},
        {"ICoreWebView2ProcessFailedEventHandler", iid_process_failed_event_handler,
         "{79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1}"},
        {"ICoreWebView2ProcessFailedEventArgs", iid_process_failed_event_args, "{8155A9A4-1474-4A86-8CAE-151B0FA6B8CA}"},
        {"ICoreWebView2ZoomFactorChangedEventHandler", iid_zoom_factor_changed_event_handler,
         "{B52D71D6-C4DF-4543-A90C-64A3E60F38CB}"},
        {"ICoreWebView2AcceleratorKeyPressedEventHandler", iid_accelerator_key_pressed_event_handler,
         "{B29C7E28-FA79-41A8-8E44-65811C76DCB2}"},
        {"ICoreWebView2AcceleratorKeyPressedEventArgs", iid_accelerator_key_pressed_event_args,
         "{9F760F8A-FB79-42BE-9990-7B56900FA9C7}"},
    };
    // EXPECT rather than ASSERT lets the loop go on, so one run lists every identifier that
    // differs, each with its interface name.
    for (const Case& c : cases) EXPECT_EQ(guid_text(c.iid), c.text) << c.name;
}

}  // namespace
