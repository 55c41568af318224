// The page's scripts and messages: scripts added for every document and
// scripts run in the page, recorded; the web messages the page posts. The
// stand-in runs no JavaScript: a script that carries the shared re-attach
// body (TARNIX_STANDIN_REATTACH names the file) is answered as a front-end
// page would answer it, as the run's script says; any other script's value is
// null. Scripts added for every document are named by the file they equal
// among TARNIX_STANDIN_PAGE_SCRIPTS (paths separated by ";").
#include <algorithm>

#include "standin.h"

namespace standin {
namespace {

// The re-attach script's outcomes, as the page posts them.
const std::wstring moved_message = LR"({"id":0,"method":"targetReattached","args":[true]})";
const std::wstring refused_message = LR"({"id":0,"method":"targetReattached","args":[false]})";

const std::string& reattach_body() {
    static const std::string body = [] {
        const std::wstring path = environment_value(L"TARNIX_STANDIN_REATTACH");
        return path.empty() ? std::string() : file_bytes(path);
    }();
    return body;
}

// A script on one line of the record: newlines as "\n", the re-attach body
// (when it is there, verbatim) as "<follow_reattach.js>".
std::string one_line(std::string script) {
    const std::string& body = reattach_body();
    if (!body.empty()) {
        if (const std::size_t at = script.find(body); at != std::string::npos) {
            script.replace(at, body.size(), "<follow_reattach.js>");
        }
    }
    std::string line;
    for (char c : script) {
        if (c == '\n') line += "\\n";
        else if (c == '\r') line += "\\r";
        else line += c;
    }
    return line;
}

std::string file_name(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return utf8(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

// The file among TARNIX_STANDIN_PAGE_SCRIPTS that `script` equals.
std::string known_script(const std::string& script) {
    const std::wstring list = environment_value(L"TARNIX_STANDIN_PAGE_SCRIPTS");
    for (std::size_t from = 0; from < list.size();) {
        std::size_t end = list.find(L';', from);
        if (end == std::wstring::npos) end = list.size();
        const std::wstring path = list.substr(from, end - from);
        if (!path.empty() && file_bytes(path) == script) return file_name(path);
        from = end + 1;
    }
    return "<" + std::to_string(script.size()) + " bytes, no known file>";
}

void complete_script(void* handler, HRESULT error, const wchar_t* result) {
    if (handler == nullptr) return;
    record("execute script completion " + hex(error) + " " + (result == nullptr ? "(null)" : utf8(result)));
    call_slot(handler, 3, error, result);
    program_release(handler);
}

std::string next_reattach_answer() {
    static std::size_t taken = 0;
    const std::vector<std::string>& answers = script().reattach_answers;
    if (answers.empty()) return "moved";
    const std::string answer = answers[std::min(taken, answers.size() - 1)];
    ++taken;
    return answer;
}

struct MessageArgs {
    Object base;
    std::wstring source;
    std::wstring text;
};

HRESULT STDMETHODCALLTYPE message_source(MessageArgs* self, LPWSTR* source) {
    *source = task_text(self->source);
    return S_OK;
}

// The JSON form of a string message: the text in quotes, escaped.
HRESULT STDMETHODCALLTYPE message_json(MessageArgs* self, LPWSTR* json) {
    std::wstring quoted = L"\"";
    for (wchar_t c : self->text) {
        if (c == L'"' || c == L'\\') quoted += L'\\';
        quoted += c;
    }
    *json = task_text(quoted + L"\"");
    return S_OK;
}

HRESULT STDMETHODCALLTYPE message_string(MessageArgs* self, LPWSTR* text) {
    *text = task_text(self->text);
    return S_OK;
}

}  // namespace

HRESULT add_document_script(LPCWSTR script, void* handler) {
    const std::string text = script == nullptr ? std::string() : utf8(script);
    record("webview.AddScriptToExecuteOnDocumentCreated " + known_script(text));
    if (const HRESULT failed = scripted_failure("add_script"); FAILED(failed)) return failed;
    if (handler == nullptr) return S_OK;
    void* completed = keep_handler(handler, iid_add_script_completed_handler, "document script completion");
    static int next_id = 1;
    const std::wstring id = std::to_wstring(next_id++);
    post_step([completed, id] {
        call_slot(completed, 3, S_OK, id.c_str());
        program_release(completed);
    });
    return S_OK;
}

HRESULT execute_script(LPCWSTR script, void* handler) {
    const std::string text = script == nullptr ? std::string() : utf8(script);
    record("webview.ExecuteScript " + one_line(text));
    note_page_script(text);
    check(GetWindowThreadProcessId(GetAncestor(browser().host, GA_ROOT), nullptr) == GetCurrentThreadId(),
          "ExecuteScript is called on the window's thread");
    if (const HRESULT failed = scripted_failure("execute_script"); FAILED(failed)) return failed;
    void* completed = handler == nullptr ? nullptr
                                         : keep_handler(handler, iid_execute_script_completed_handler,
                                                        "script completion");
    const bool reattach = !reattach_body().empty() && text.find(reattach_body()) != std::string::npos;
    const std::string answer = reattach ? next_reattach_answer() : std::string();
    // The page's document, as it was when the script ran.
    const std::wstring page = browser().navigated;
    post_step([completed, reattach, answer, page] {
        if (const HRESULT failed = scripted_failure("execute_script_completion"); FAILED(failed)) {
            complete_script(completed, failed, nullptr);
            return;
        }
        if (!reattach) {
            complete_script(completed, S_OK, L"null");
            return;
        }
        record("the page answers the re-attach: " + answer);
        complete_script(completed, S_OK, answer == "unable" ? L"false" : L"true");
        if (answer == "unable") return;
        post_step([answer, page] {
            if (answer == "foreign") post_web_message(L"http://example.com/js_app.html", refused_message);
            post_web_message(page, answer == "refused" ? refused_message : moved_message);
        });
    });
    return S_OK;
}

void post_web_message(const std::wstring& source, const std::wstring& text) {
    void* handler = browser().page.web_message_received;
    record("page posts " + utf8(text) + " from " + utf8(source));
    if (handler == nullptr) {
        record("no WebMessageReceived handler");
        return;
    }
    static const Slot* slots =
        slot_table(6, {{3, Slot(&message_source)}, {4, Slot(&message_json)}, {5, Slot(&message_string)}});
    auto* args = new MessageArgs{{}, source, text};
    adopt(&args->base, slots, "web_message_args", {&iid_web_message_received_event_args});
    call_slot(handler, 3, static_cast<void*>(browser().webview), static_cast<void*>(args));
    check(args->base.refs == args->base.own, "the program keeps no reference to the web_message_args");
    drop_own(&args->base);
}

}  // namespace standin
