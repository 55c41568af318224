// A stand-in for the WebView2 runtime's client, EmbeddedBrowserWebView.dll,
// for tests only. Its interfaces are written from the facts sheet (IIDs and
// slot indices), not from the program's own declarations, so a wrong slot or
// identifier in the program shows up here. Every object is a table of slots
// indexed as the facts sheet gives them; unused slots record a call to them.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <eventtoken.h>

#include <functional>
#include <string>
#include <vector>

namespace standin {

using Slot = void*;

// What a caller holds: a pointer to the slot table.
struct Interface {
    const Slot* vtbl;
};

// Every object of the stand-in begins with this.
struct Object {
    Interface face;
    const char* kind;
    LONG refs;                      // every reference
    LONG own;                       // references the stand-in holds itself
    std::vector<const GUID*> iids;  // what QueryInterface answers (with IUnknown)
};

// ---- the record of the run (TARNIX_STANDIN_LOG), one line per call or check

void record(const std::string& line);
void check(bool ok, const std::string& what);  // "check ok: ..." or "check FAILED: ..."
std::string utf8(std::wstring_view text);
std::wstring wide(std::string_view text);
std::string hex(HRESULT result);
std::wstring environment_value(const wchar_t* name);  // empty when unset
// A text handed out as the runtime does: the caller frees it with CoTaskMemFree.
LPWSTR task_text(const std::wstring& text);
std::string file_bytes(const std::wstring& path);

// ---- the script of the run (TARNIX_STANDIN_SCRIPT: words separated by ",")

// "fail=<step>:<hex>" fails the step every time it is reached; a suffix
// "*<n>" only the first n times, "@<n>" only the n-th time. Several steps may
// fail in one run.
struct Failure {
    std::string step;
    HRESULT result = S_OK;
    int first = 1;  // the first time reached that fails
    int last = 0;   // the last one (0: no last)
    int reached = 0;
};

struct Script {
    bool old_runtime = false;     // "old": no Environment10, _4, _22, Settings3-9
    std::vector<Failure> failures;
    bool close_sent = false;      // "close=sent": from another thread, inside the wait
    bool page = true;             // "no_page": no page events, only the close request
    // "follow=<file>": no page events; every Navigate stays, and once <file>
    // exists the close request is posted from another thread.
    std::wstring close_file;
    // "navigations=<file>": no page events; the page's navigations instead,
    // one a line ("top <address>", "frame <address>", "reload"), each raised
    // as the runtime raises it, then the close request.
    std::wstring navigations_file;
    // "reattach=<answer>+<answer>...": how the page answers each script that
    // carries the re-attach body, in turn (the last one for every later
    // script; "moved" without the word): "moved" or "refused" posted as the
    // page's outcome, "unable" (the script's value is false: no web
    // messages), "foreign" (another origin posts a refusal first, then the
    // page posts "moved").
    std::vector<std::string> reattach_answers;
    // "bridge=<file>": no page events; the page's bridge and its user play
    // the steps of <file> (user.cpp).
    std::wstring bridge_file;
};
Script& script();
HRESULT scripted_failure(const char* step);  // the scripted result of `step`, else S_OK

// ---- objects

// Registers a new object with one reference, held by the stand-in.
void adopt(Object* object, const Slot* vtbl, const char* kind, std::vector<const GUID*> iids);
HRESULT query(Object* object, REFIID iid, void** out);
ULONG add_ref(Object* object);
ULONG release(Object* object);
void drop_own(Object* object);  // the stand-in lets go of its own reference
// Hands the object out: one more reference, for the caller.
template <class T>
T* hand_out(Object* object) {
    add_ref(object);
    return reinterpret_cast<T*>(object);
}
// References handed out and not released, per object.
std::string outstanding_references();

// A slot table of `count` slots: IUnknown in 0-2, `used` where given, and
// every other slot records an unexpected call.
const Slot* slot_table(int count, std::initializer_list<std::pair<int, Slot>> used);

// ---- interface identifiers, from the facts sheet

extern const GUID iid_settings3, iid_process_failed_event_handler, iid_process_failed_event_args,
    iid_zoom_factor_changed_event_handler, iid_accelerator_key_pressed_event_handler,
    iid_accelerator_key_pressed_event_args;
extern const GUID iid_environment, iid_environment10, iid_controller_options, iid_environment_options,
    iid_controller, iid_webview, iid_webview_4, iid_webview_22, iid_settings, iid_settings4, iid_settings5,
    iid_settings6, iid_settings9, iid_web_resource_requested_event_args, iid_web_resource_request,
    iid_http_request_headers, iid_http_headers_collection_iterator, iid_deferral,
    iid_new_window_requested_event_args, iid_download_starting_event_args, iid_web_resource_response,
    iid_environment_completed_handler, iid_controller_completed_handler, iid_web_resource_requested_event_handler,
    iid_new_window_requested_event_handler, iid_window_close_requested_event_handler,
    iid_download_starting_event_handler, iid_navigation_starting_event_handler, iid_navigation_starting_event_args,
    iid_execute_script_completed_handler, iid_add_script_completed_handler, iid_web_message_received_event_handler,
    iid_web_message_received_event_args;

// Calls slot `index` of a program's object.
template <class... Args>
HRESULT call_slot(void* object, int index, Args... args) {
    using Function = HRESULT(STDMETHODCALLTYPE*)(void*, Args...);
    const Slot* vtbl = static_cast<Interface*>(object)->vtbl;
    return reinterpret_cast<Function>(vtbl[index])(object, args...);
}
ULONG program_release(void* object);
// Keeps one reference to a program's handler, after checking that it answers
// QueryInterface for `iid` (as the interface facts sheet gives it).
void* keep_handler(void* handler, const GUID& iid, const std::string& name);

// ---- the stand-in's message window: steps run later, on the caller's thread

void post_step(std::function<void()> step);

// ---- the page: what the "browser" does after Navigate

struct PageHandlers {
    void* web_resource_requested = nullptr;  // the program's handlers, one reference each
    void* new_window_requested = nullptr;
    void* window_close_requested = nullptr;
    void* download_starting = nullptr;
    void* navigation_starting = nullptr;
    void* frame_navigation_starting = nullptr;
    void* web_message_received = nullptr;
    void* process_failed = nullptr;
    std::vector<std::pair<std::wstring, int>> filters;  // uri pattern, context
};

// The controller's handlers and state.
struct ControllerState {
    void* zoom_factor_changed = nullptr;     // the program's handlers, one reference each
    void* accelerator_key_pressed = nullptr;
    double zoom = 1.0;                       // the page's zoom factor now
    double default_zoom = 1.0;               // the last one the program set: what a navigation returns to
    bool browser_keys = true;                // the runtime's browser keys (Settings3), on unless turned off
};

struct Browser {
    Object* environment = nullptr;
    Object* controller = nullptr;
    Object* webview = nullptr;
    HWND host = nullptr;
    PageHandlers page;
    ControllerState control;
    std::wstring navigated;
};
Browser& browser();

// A response made by the environment for the program.
struct Response {
    Object base;
    IStream* content;  // one reference, or null
    int status;
    std::wstring reason;
    std::wstring headers;
};

Object* make_environment();
// NavigationStarting (or, for a frame, FrameNavigationStarting) raised for
// `uri` through the program's handler, as the runtime raises it before a
// navigation; the outcome is recorded. True when the navigation goes ahead.
bool raise_navigation_starting(bool frame, const std::wstring& uri);
void start_page();  // once the navigation of a Navigate call goes ahead

// ---- the page's scripts and messages (scripts.cpp)

// ICoreWebView2's AddScriptToExecuteOnDocumentCreated and ExecuteScript.
HRESULT add_document_script(LPCWSTR script, void* handler);
HRESULT execute_script(LPCWSTR script, void* handler);
// The page posts `text` (a string) from the document at `source`.
void post_web_message(const std::wstring& source, const std::wstring& text);

// ---- what the runtime does on its own (runtime_acts.cpp)

// The page's zoom set to `factor` (brought into the runtime's range) and
// ZoomFactorChanged raised when it changed.
void apply_zoom(double factor);
// A navigation resets a zoom the user made to the program's default.
void reset_user_zoom();
// The user presses a key ("Ctrl+P", "F5", "Alt+Left", "Ctrl+Plus"; with
// " taken" the page's own handlers take it): AcceleratorKeyPressed first,
// then the runtime's browser key, else the page, whose bridge reports it as
// host_bridge.js does.
void press_key(const std::string& spec);
// "renderer" exits, "browser" exits, "unresponsive": ProcessFailed raised.
void fail_process(const std::string& which);

// ---- the page's bridge and its user (user.cpp)

void start_bridge_steps(const std::wstring& file);
// Every script the program runs in the page: an answer a step waits for goes on.
void note_page_script(const std::string& script);

}  // namespace standin
