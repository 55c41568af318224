// What the browser does once the program has navigated: the front-end's
// requests through the program's scheme handler, compared with the asset
// files; the page's events; moving, resizing and focusing the window; the
// page closing itself; and finally the window's close request.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "standin.h"

namespace standin {
namespace {

// Plays the runtime's side of each event: it builds an argument object whose method table is
// filled slot by slot, calls slot 3 of the handler the program registered, then reads what the
// handler left in that object. Control enters at start_page, which picks one flow from the
// script's settings and queues its steps with post_step in the order they must run. The steps
// share browser(), which holds the handlers, the filters, the host window and the current address.
// After a handler returns, an object's refs are compared with the harness's own share, so a
// reference the program forgot to release shows up as a failed check.
bool verbose = false;  // records each call on the request's objects (first request only)

// Calls on the request's objects go through here rather than straight to record, because
// serve_front_end raises a request for each asset and the record would otherwise repeat the same
// lines for every file.
void note(const std::string& line) {
    if (verbose) record(line);
}

// ---- request headers and their iterator

struct Iterator {
    Object base;
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    std::size_t at;
};

// Past the last header this fails and leaves both out pointers untouched, so the program has to
// ask has_current, or look at the result of move_next, before it reads a header.
HRESULT STDMETHODCALLTYPE current_header(Iterator* self, LPWSTR* name, LPWSTR* value) {
    note("iterator.GetCurrentHeader");
    if (self->at >= self->headers.size()) return E_INVALIDARG;
    *name = task_text(self->headers[self->at].first);
    *value = task_text(self->headers[self->at].second);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE has_current(Iterator* self, BOOL* has) {
    *has = self->at < self->headers.size();
    return S_OK;
}
// Advances even from the last header. With two headers, the call at index 0 gives TRUE and the
// call at index 1 moves to 2 and gives FALSE; further calls keep giving FALSE.
HRESULT STDMETHODCALLTYPE move_next(Iterator* self, BOOL* has) {
    ++self->at;
    *has = self->at < self->headers.size();
    return S_OK;
}

// Holds the one iterator that get_iterator hands out. A second GetIterator therefore continues at
// the position where the first one stopped instead of starting over.
struct Headers {
    Object base;
    Iterator* iterator;
};

HRESULT STDMETHODCALLTYPE get_iterator(Headers* self, void** iterator) {
    note("headers.GetIterator");
    *iterator = hand_out<void>(&self->iterator->base);
    return S_OK;
}

struct Request {
    Object base;
    std::wstring uri;
    Headers* headers;
};

HRESULT STDMETHODCALLTYPE get_uri(Request* self, LPWSTR* uri) {
    note("request.get_Uri");
    *uri = task_text(self->uri);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE get_method(Request*, LPWSTR* method) {
    note("request.get_Method");
    *method = task_text(L"GET");
    return S_OK;
}
HRESULT STDMETHODCALLTYPE get_content(Request*, IStream** content) {
    note("request.get_Content");
    *content = nullptr;  // a GET has no body
    return S_OK;
}
HRESULT STDMETHODCALLTYPE get_headers(Request* self, void** headers) {
    note("request.get_Headers");
    *headers = hand_out<void>(&self->headers->base);
    return S_OK;
}

// Counts completions instead of setting a flag, so completing twice gives 2 and is told apart from
// the single completion that same_file_answer demands.
struct Deferral {
    Object base;
    int completions;
};

HRESULT STDMETHODCALLTYPE complete(Deferral* self) {
    note("deferral.Complete");
    ++self->completions;
    return S_OK;
}

// Both response and deferral start out null. raise_request reads a null response as "not answered"
// and a null deferral as zero completions.
struct Args {
    Object base;
    Request* request;
    Response* response;  // one reference, once put
    Deferral* deferral;  // once taken
};

HRESULT STDMETHODCALLTYPE get_request(Args* self, void** request) {
    note("args.get_Request");
    *request = hand_out<void>(&self->request->base);
    return S_OK;
}
// Takes a reference of its own, so the program can release its response as soon as this returns
// and raise_request can still read it afterwards. The object must be one that create_response
// made, because the pointer is read as a Response from here on.
HRESULT STDMETHODCALLTYPE put_response(Args* self, Object* response) {
    note("args.put_Response");
    if (self->response != nullptr) release(&self->response->base);
    add_ref(response);
    self->response = reinterpret_cast<Response*>(response);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE get_deferral(Args* self, void** deferral) {
    note("args.GetDeferral");
    static const Slot* slots = slot_table(4, {{3, Slot(&complete)}});
    // The deferral is made on the first call and handed out again on later ones, so completions
    // through either pointer add up in one counter.
    if (self->deferral == nullptr) {
        self->deferral = new Deferral{};
        adopt(&self->deferral->base, slots, "deferral", {&iid_deferral});
    }
    *deferral = hand_out<void>(&self->deferral->base);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE get_resource_context(Args*, int* context) {
    *context = 0;
    return S_OK;
}

// Builds the whole chain for one GET: arguments, request, headers and iterator, innermost first
// because each object points at the next. Slots 0 to 2 belong to IUnknown in any COM interface, so
// the interface's own methods start at 3, and each index has to match the method's place in the
// real interface. The tables are static and shared by all requests, the objects are new for each
// one.
Args* make_request_args(const std::wstring& uri) {
    static const Slot* iterator_slots = slot_table(
        6, {{3, Slot(&current_header)}, {4, Slot(&has_current)}, {5, Slot(&move_next)}});
    static const Slot* headers_slots = slot_table(9, {{8, Slot(&get_iterator)}});
    static const Slot* request_slots = slot_table(
        10, {{3, Slot(&get_uri)}, {5, Slot(&get_method)}, {7, Slot(&get_content)}, {9, Slot(&get_headers)}});
    static const Slot* args_slots =
        slot_table(8,
                   {{3, Slot(&get_request)}, {5, Slot(&put_response)}, {6, Slot(&get_deferral)},
                    {7, Slot(&get_resource_context)}});
    // The Range header asks for two bytes, yet same_file_answer expects status 200 and the
    // complete file. The request thus also shows that the program's handler answers in full
    // whatever range is asked for.
    auto* iterator = new Iterator{{}, {{L"Accept", L"*/*"}, {L"Range", L"bytes=0-1"}}, 0};
    adopt(&iterator->base, iterator_slots, "iterator", {&iid_http_headers_collection_iterator});
    auto* headers = new Headers{{}, iterator};
    adopt(&headers->base, headers_slots, "headers", {&iid_http_request_headers});
    auto* request = new Request{{}, uri, headers};
    adopt(&request->base, request_slots, "request", {&iid_web_resource_request});
    auto* args = new Args{{}, request, nullptr, nullptr};
    adopt(&args->base, args_slots, "request_args", {&iid_web_resource_requested_event_args});
    return args;
}

// Whether a filter the program registered passes `uri` ("*" matches any text).
bool wildcard_match(std::wstring_view pattern, std::wstring_view text) {
    // An exhausted pattern matches just an exhausted text, which anchors the match at the end as
    // well as at the start.
    if (pattern.empty()) return text.empty();
    if (pattern.front() == L'*') {
        // The star tries each length for the text it covers, from nothing up to all that is left,
        // hence <= and not <. For "a*c" against "abc", the a is matched first, then "c" fails
        // against "bc" at skip 0 and succeeds against "c" at skip 1.
        for (std::size_t skip = 0; skip <= text.size(); ++skip) {
            if (wildcard_match(pattern.substr(1), text.substr(skip))) return true;
        }
        return false;
    }
    return !text.empty() && pattern.front() == text.front() && wildcard_match(pattern.substr(1), text.substr(1));
}

// Counts just the filters registered with context 0, the same value get_resource_context reports
// for a request. One passing filter is enough, and with no filters registered nothing passes.
bool filter_passes(const std::wstring& uri) {
    for (const auto& [pattern, context] : browser().page.filters) {
        if (context == 0 && wildcard_match(pattern, uri)) return true;
    }
    return false;
}

// Returns the stream's whole content, or an empty string for a null stream. A failing Read ends
// the loop and keeps what was read so far, so a broken stream shows up as a body that differs from
// the file.
std::string read_all(IStream* stream) {
    std::string body;
    if (stream == nullptr) return body;
    LARGE_INTEGER start{};
    // The program may have left the stream's position at the end after writing to it; without
    // going back to the start, the body would read as empty.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    char chunk[65536];
    for (;;) {
        ULONG read = 0;
        if (FAILED(stream->Read(chunk, sizeof chunk, &read)) || read == 0) break;
        body.append(chunk, read);
    }
    return body;
}

// A plain copy of what the handler produced, so the checks can run after raise_request has given
// up the COM objects. The defaults describe a request that was left alone: unanswered, with no
// completion and no references kept.
struct Answer {
    bool answered = false;
    int status = 0;
    std::string reason;
    std::string headers;
    std::string body;
    int completions = 0;
    std::string leaks;  // references the program kept of the request's objects
};

// One request through the program's handler, as the runtime raises it.
Answer raise_request(const std::wstring& uri) {
    Args* args = make_request_args(uri);
    call_slot(browser().page.web_resource_requested, 3, static_cast<void*>(browser().webview),
              static_cast<void*>(args));
    Answer answer;
    if (args->response != nullptr) {
        answer.answered = true;
        answer.status = args->response->status;
        answer.reason = utf8(args->response->reason);
        answer.headers = utf8(args->response->headers);
        answer.body = read_all(args->response->content);
    }
    if (args->deferral != nullptr) answer.completions = args->deferral->completions;
    // The request's objects are gathered in one list, and the deferral and response join it only
    // if they exist, so that one loop can count what was kept of each.
    std::vector<Object*> parts = {&args->base, &args->request->base, &args->request->headers->base,
                                  &args->request->headers->iterator->base};
    if (args->deferral != nullptr) parts.push_back(&args->deferral->base);
    if (args->response != nullptr) parts.push_back(&args->response->base);
    Object* response = args->response != nullptr ? &args->response->base : nullptr;
    for (Object* part : parts) {
        // What remains after the harness's own share is what the program kept. The response is
        // also held once by put_response: with refs 1 and own 0 it gives 1 - 0 - 1 = 0, while refs
        // 2 would add " response=1" to the leaks.
        const LONG kept = part->refs - part->own - (part == response ? 1 : 0);
        if (kept != 0) answer.leaks += std::string(" ") + part->kind + "=" + std::to_string(kept);
    }
    if (args->response != nullptr) release(&args->response->base);  // put_Response's reference
    for (Object* part : parts) {
        if (part->own > 0) drop_own(part);
    }
    return answer;
}

// The content type of a name, from the scheme's table.
std::string content_type_for(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    const std::pair<const char*, const char*> table[] = {
        {"html", "text/html; charset=utf-8"},       {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},  {"css", "text/css; charset=utf-8"},
        {"json", "application/json; charset=utf-8"}, {"md", "text/markdown; charset=utf-8"},
        {"svg", "image/svg+xml"},                   {"png", "image/png"},
        {"avif", "image/avif"},                     {"wasm", "application/wasm"},
        {"woff2", "font/woff2"},
    };
    for (const auto& [key, type] : table) {
        if (extension == key) return type;
    }
    return "application/octet-stream";
}

void list_assets(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>& into) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((root + L"\\" + relative + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        // Every listing of a subfolder contains these two entries; following them would recurse
        // into the same folder or its parent without end.
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            list_assets(root, relative + name + L"\\", into);
        } else {
            std::wstring path = relative + name;
            // Slashes are turned only in the stored path, which becomes part of an address. The
            // recursion keeps backslashes because it goes back into file searches.
            std::replace(path.begin(), path.end(), L'\\', L'/');
            into.push_back(path);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring assets_folder() {
    wchar_t value[1024];
    const DWORD length = GetEnvironmentVariableW(L"TARNIX_STANDIN_ASSETS", value, 1024);
    // On success the call returns the length without the terminator, and for a buffer that is too
    // small it returns the size needed, which is at least 1024 here. Both that case and 0, for a
    // variable that is unset or empty, come back as an empty string.
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// Stores the first difference found in why and returns whether why is empty. Nothing clears it
// beforehand, so it has to come in empty; a text already in it counts as a failure.
bool same_file_answer(const Answer& answer, const std::string& name, const std::wstring& file, std::string& why) {
    const std::string expected_headers = "content-type: " + content_type_for(name) + "\n";
    if (!answer.answered) why = "no answer";
    else if (answer.status != 200) why = "status " + std::to_string(answer.status);
    else if (answer.reason != "OK") why = "reason \"" + answer.reason + "\"";
    else if (answer.headers != expected_headers) why = "headers \"" + answer.headers + "\"";
    else if (answer.body != file_bytes(file)) why = "body of " + std::to_string(answer.body.size()) + " bytes differs";
    else if (answer.completions != 1) why = std::to_string(answer.completions) + " deferral completions";
    else if (!answer.leaks.empty()) why = "references kept:" + answer.leaks;
    return why.empty();
}

// Covers four kinds of request: the start address, each file in the asset folder, a name that has
// no file, and an address outside the scheme. For a served file it compares status, reason,
// headers, body, completions and references, not the body alone.
void serve_front_end() {
    const std::wstring root = assets_folder();
    check(!root.empty(), "TARNIX_STANDIN_ASSETS names the asset folder");
    check(filter_passes(browser().navigated), "the filter passes the start address");

    // The start address first, as the browser asks for it.
    verbose = true;
    record("request " + utf8(browser().navigated));
    Answer first = raise_request(browser().navigated);
    verbose = false;
    std::string why;
    check(same_file_answer(first, "js_app.html", root + L"\\js_app.html", why),
          "the start address is answered with js_app.html " + why);

    std::vector<std::wstring> paths;
    list_assets(root, L"", paths);
    // The order in which a search returns files depends on the file system; sorting makes failures
    // appear in the same order from run to run.
    std::sort(paths.begin(), paths.end());
    int equal = 0;
    for (const std::wstring& path : paths) {
        const std::wstring uri = L"http://devtools.localhost/" + path;
        // Declared inside the loop so that one asset's failure is not carried over to the next,
        // since same_file_answer treats any text already present as a mismatch.
        std::string failure;
        if (!filter_passes(uri)) {
            failure = "not passed by the filter";
        } else {
            std::wstring file = path;
            std::replace(file.begin(), file.end(), L'/', L'\\');
            same_file_answer(raise_request(uri), utf8(path), root + L"\\" + file, failure);
        }
        if (failure.empty()) ++equal;
        else check(false, "asset " + utf8(path) + ": " + failure);
    }
    record("assets served equal to their files: " + std::to_string(equal) + " of " + std::to_string(paths.size()));

    // The same file under a different host: what counts is the "devtools." prefix, not
    // "localhost". The filters are not asked about this address.
    Answer other_host = raise_request(L"http://devtools.example/js_app.html");
    check(same_file_answer(other_host, "js_app.html", root + L"\\js_app.html", why),
          "any host after devtools. is served " + why);

    // A missing file still has to be a complete answer, with its own status, reason, header and
    // body and exactly one completion. A request left unanswered would fail here.
    const Answer miss = raise_request(L"http://devtools.localhost/favicon.ico");
    check(miss.answered && miss.status == 404 && miss.reason == "Not Found" &&
              miss.headers == "content-type: text/plain; charset=utf-8\n" && miss.body == "Not Found" &&
              miss.completions == 1 && miss.leaks.empty(),
          "a miss is answered 404 Not Found: " + std::to_string(miss.status) + " \"" + miss.reason + "\" \"" +
              miss.headers + "\" \"" + miss.body + "\"");

    const std::wstring outside = L"http://example.com/js_app.html";
    check(!filter_passes(outside), "the filter does not pass " + utf8(outside));
    // The handler itself has to decline here, since raise_request bypasses the filters. Taking no
    // deferral and putting no response is the expected outcome.
    const Answer unanswered = raise_request(outside);  // as a broader filter would deliver it
    check(!unanswered.answered && unanswered.completions == 0 && unanswered.leaks.empty(),
          "a request outside the scheme gets no answer");
}

// ---- the page's events

struct NewWindowArgs {
    Object base;
    std::vector<BOOL> handled;
};

HRESULT STDMETHODCALLTYPE new_window_handled(NewWindowArgs* self, BOOL handled) {
    record("new_window_args.put_Handled " + std::to_string(handled));
    self->handled.push_back(handled);
    return S_OK;
}

// The path starts as the proposed target and the handler may replace it. raise_download writes to
// whatever path stands here once the handler has returned.
struct DownloadArgs {
    Object base;
    std::wstring path;
    BOOL cancel;
};

HRESULT STDMETHODCALLTYPE download_get_cancel(DownloadArgs* self, BOOL* cancel) {
    *cancel = self->cancel;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE download_put_cancel(DownloadArgs* self, BOOL cancel) {
    record("download_args.put_Cancel " + std::to_string(cancel));
    self->cancel = cancel;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE get_result_path(DownloadArgs* self, LPWSTR* path) {
    record("download_args.get_ResultFilePath");
    *path = task_text(self->path);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE put_result_path(DownloadArgs* self, LPCWSTR path) {
    record("download_args.put_ResultFilePath \"" + utf8(path) + "\"");
    self->path = path;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE download_handled(DownloadArgs*, BOOL handled) {
    record("download_args.put_Handled " + std::to_string(handled));
    return S_OK;
}

// Compares the counts and then gives up the harness's own reference, so it has to be the last use
// of the object. Callers read results such as cancel or path before calling it.
void kept_none(Object* object) {
    check(object->refs == object->own, std::string("the program keeps no reference to the ") + object->kind);
    drop_own(object);
}

void raise_new_window() {
    static const Slot* slots = slot_table(11, {{6, Slot(&new_window_handled)}});
    auto* args = new NewWindowArgs{};
    adopt(&args->base, slots, "new_window_args", {&iid_new_window_requested_event_args});
    record("raise NewWindowRequested");
    call_slot(browser().page.new_window_requested, 3, static_cast<void*>(browser().webview),
              static_cast<void*>(args));
    kept_none(&args->base);
}

// Where the runtime proposes to put a download: the user's Downloads, here
// one beside the run's record (Wine's Downloads is the Unix home folder,
// which every run would share).
std::wstring downloads_folder() {
    const std::wstring log = environment_value(L"TARNIX_STANDIN_LOG");
    const std::size_t slash = log.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return environment_value(L"USERPROFILE") + L"\\Downloads";
    return log.substr(0, slash) + L"\\Downloads";
}

// A `download` link of the page: the runtime writes the file to the result
// path unless the handler cancels it; Handled only hides the runtime's own
// display of it.
void raise_download() {
    static const Slot* slots = slot_table(11,
                                          {{4, Slot(&download_get_cancel)},
                                           {5, Slot(&download_put_cancel)},
                                           {6, Slot(&get_result_path)},
                                           {7, Slot(&put_result_path)},
                                           {9, Slot(&download_handled)}});
    const std::wstring downloads = downloads_folder();
    // The file name holds a space and accented letters, so a path that the program narrows or
    // splits at spaces along the way would come back changed in the record.
    auto* args = new DownloadArgs{{}, downloads + L"\\report \u00e9t\u00e9.txt", FALSE};
    adopt(&args->base, slots, "download_args", {&iid_download_starting_event_args});
    record("raise DownloadStarting \"" + utf8(args->path) + "\"");
    call_slot(browser().page.download_starting, 3, static_cast<void*>(browser().webview), static_cast<void*>(args));
    if (args->cancel) {
        record("download cancelled");
    } else {
        // The result is ignored because the folder may exist already from an earlier step. Just
        // the proposed folder is created, not one the handler may have chosen instead.
        CreateDirectoryW(downloads.c_str(), nullptr);
        HANDLE file = CreateFileW(args->path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, "report\n", 7, &written, nullptr);
            CloseHandle(file);
        }
        record("download written \"" + utf8(args->path) + "\"");
    }
    kept_none(&args->base);
}

// Walks up from the host, so it works only while the host window exists. Steps that run after the
// page has closed itself get the top-level window passed in instead.
HWND top_window() { return GetAncestor(browser().host, GA_ROOT); }

std::string client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return std::to_string(client.right) + "x" + std::to_string(client.bottom);
}

// Records the client sizes of the top-level window and the host side by side, so it can be seen
// whether the host followed. The 1000 by 700 given is the outer size, so the recorded client area
// is smaller by the frame. Minimising and restoring should end at the same sizes again, and the
// program's calls on the controller land in the record in between.
void resize_window() {
    HWND top = top_window();
    record("resize the window");
    SetWindowPos(top, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    record("window client " + client_size(top) + ", host client " + client_size(browser().host));
    record("minimise the window");
    ShowWindow(top, SW_MINIMIZE);
    record("restore the window");
    ShowWindow(top, SW_RESTORE);
    record("window client " + client_size(top) + ", host client " + client_size(browser().host));
}

void move_window() {
    record("move the window");
    // The two zeros for width and height are ignored because of SWP_NOSIZE, so only the position
    // changes.
    SetWindowPos(top_window(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void focus_window() {
    record("focus the window");
    // Focus is taken away first because SetFocus on a window that already has it sends no
    // WM_SETFOCUS, and the program would then have nothing to react to.
    SetFocus(nullptr);
    SetFocus(top_window());
}

// The handler must destroy the host before it returns, as the check follows at once. The top-level
// window comes in as a parameter because it can't be found from the host once that is gone.
void raise_page_close(HWND top) {
    static const Slot* slots = slot_table(3, {});
    auto* args = new Object{};
    adopt(args, slots, "close_args", {});
    record("raise WindowCloseRequested");
    call_slot(browser().page.window_close_requested, 3, static_cast<void*>(browser().webview),
              static_cast<void*>(args));
    kept_none(args);
    check(!IsWindow(browser().host), "the page closing itself destroys the host window");
    check(IsWindow(top), "the top-level window stays");
}

// Covers both ways a close can arrive. A posted message waits in the queue and passes through the
// program's message loop, while one sent from another thread goes straight to the window
// procedure. The sending thread blocks until the window has answered, which is why it is a
// detached thread and not the current one.
void request_close(HWND top) {
    if (script().close_sent) {
        record("close request sent from another thread");
        std::thread([top] { SendMessageW(top, WM_CLOSE, 0, 0); }).detach();
    } else {
        record("close request posted");
        PostMessageW(top, WM_CLOSE, 0, 0);
    }
}

// Following its debuggee, the program navigates again and again; the close
// request comes once the test asks for it.
void follow_navigations(HWND top) {
    // start_page comes here after each navigation, so the flag keeps it to one waiting thread and
    // one close request.
    static bool waiting = false;
    if (waiting) return;
    waiting = true;
    std::thread([top] {
        while (GetFileAttributesW(script().close_file.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(50);
        record("close request posted from another thread");
        PostMessageW(top, WM_CLOSE, 0, 0);
    }).detach();
}

// ---- navigations: the arguments of NavigationStarting and FrameNavigationStarting

struct NavigationArgs {
    Object base;
    std::wstring uri;
    BOOL cancel;
    UINT64 id;
};

HRESULT STDMETHODCALLTYPE navigation_uri(NavigationArgs* self, LPWSTR* uri) {
    *uri = task_text(self->uri);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_user_initiated(NavigationArgs*, BOOL* initiated) {
    *initiated = FALSE;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_redirected(NavigationArgs*, BOOL* redirected) {
    *redirected = FALSE;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_get_cancel(NavigationArgs* self, BOOL* cancel) {
    *cancel = self->cancel;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_put_cancel(NavigationArgs* self, BOOL cancel) {
    record("navigation_args.put_Cancel " + std::to_string(cancel));
    self->cancel = cancel;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE navigation_id(NavigationArgs* self, UINT64* id) {
    *id = self->id;
    return S_OK;
}

// The page's own navigations, from the script's file.
void navigate_page(HWND top) {
    std::ifstream file(script().navigations_file.c_str());
    std::string line;
    while (std::getline(file, line)) {
        // Leaves "reload" and the addresses clean of the carriage return when the file has Windows
        // line ends; otherwise "reload\r" would be taken for an unknown line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "reload") {
            // The address is looked up when the step runs, not while the file is being read.
            post_step([] { raise_navigation_starting(false, browser().navigated); });
        } else if (line.rfind("top ", 0) == 0 || line.rfind("frame ", 0) == 0) {
            const bool frame = line[0] == 'f';
            const std::wstring address = wide(line.substr(line.find(' ') + 1));
            post_step([frame, address] { raise_navigation_starting(frame, address); });
        } else if (!line.empty()) {
            check(false, "a navigation of the script reads \"" + line + "\"");
        }
    }
    post_step([top] { request_close(top); });
}

}  // namespace

// Returns whether the navigation may continue. Without a registered handler there is no one to
// cancel it, so it does. The Navigate and Reload steps depend on this result to decide whether the
// page starts at all.
bool raise_navigation_starting(bool frame, const std::wstring& uri) {
    const char* event = frame ? "FrameNavigationStarting" : "NavigationStarting";
    void* handler = frame ? browser().page.frame_navigation_starting : browser().page.navigation_starting;
    record(std::string("raise ") + event + " \"" + utf8(uri) + "\"");
    // One counter serves both top-level and frame navigations, so no two share an id.
    static UINT64 next_id = 1;
    static const Slot* slots = slot_table(10,
                                          {{3, Slot(&navigation_uri)},
                                           {4, Slot(&navigation_user_initiated)},
                                           {5, Slot(&navigation_redirected)},
                                           {7, Slot(&navigation_get_cancel)},
                                           {8, Slot(&navigation_put_cancel)},
                                           {9, Slot(&navigation_id)}});
    auto* args = new NavigationArgs{{}, uri, FALSE, next_id++};
    adopt(&args->base, slots, "navigation_args", {&iid_navigation_starting_event_args});
    if (handler != nullptr) {
        call_slot(handler, 3, static_cast<void*>(browser().webview), static_cast<void*>(args));
    }
    const bool goes_ahead = !args->cancel;
    record(std::string(event) + " \"" + utf8(uri) + "\": " + (goes_ahead ? "goes ahead" : "cancelled"));
    kept_none(&args->base);
    return goes_ahead;
}

// Runs after each navigation that was not cancelled. The settings are tried in a fixed order and
// the first match wins: a close file, a navigations file, a bridge file, then a script without a
// page, and last the full sequence of page events.
void start_page() {
    HWND top = GetAncestor(browser().host, GA_ROOT);
    if (!script().close_file.empty()) {
        follow_navigations(top);
        return;
    }
    if (!script().navigations_file.empty()) {
        navigate_page(top);
        return;
    }
    if (!script().bridge_file.empty()) {
        static bool started = false;
        // The page may be navigated or reloaded while the bridge steps run, which leads back here;
        // they must not be started a second time.
        if (!started) start_bridge_steps(script().bridge_file);
        started = true;
        return;
    }
    if (!script().page) {
        post_step([top] { request_close(top); });
        return;
    }
    post_step(serve_front_end);
    post_step(raise_new_window);
    // The one handler in this sequence that may be absent: add_DownloadStarting belongs to
    // ICoreWebView2_4, which an old runtime does not offer.
    if (browser().page.download_starting != nullptr) post_step(raise_download);
    post_step(resize_window);
    post_step(move_window);
    post_step(focus_window);
    // The page's close has to come after the steps that use the host window, because it destroys
    // it. The close request follows it, since the top-level window is expected to be still there.
    post_step([top] { raise_page_close(top); });
    post_step([top] { request_close(top); });
}

}  // namespace standin
