// Preloaded into the program by the window tests (LD_PRELOAD), a probe into
// the front-end's page; everything it calls is WebKitGTK's own API:
// - Errors: injects page_error_report.js (the file named by
//   TARNIX_TEST_PAGE_ERROR_SCRIPT) into every frame at document start and
//   appends each uncaught error or unhandled rejection it reports, one JSON
//   text a line, to the file named by TARNIX_TEST_PAGE_ERRORS.
// - Questions: when the file named by TARNIX_TEST_PAGE_QUERY appears, its
//   text is evaluated in the page and the result, as a string, is written to
//   the same name with ".answer" added (the question file is removed). The
//   tests use this only to find where something is on screen, to click it, and
//   to read what the page shows; every action is a real key or click.
// It hooks the web view's first load. LD_PRELOAD is removed at once so that
// WebKit's own processes start without it.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::FILE* log_file = nullptr;
std::string error_script;
std::string query_path;
void* page = nullptr;  // the WebKitWebView
bool query_running = false;

// WebKitGTK's (or GLib's, JavaScriptCore's) own function; see scheme_reply_log.cpp.
template <typename F>
F next(const char* name) {
    for (const char* library : {"libwebkit2gtk-4.1.so.0", "libjavascriptcoregtk-4.1.so.0", "libgobject-2.0.so.0",
                                "libglib-2.0.so.0"}) {
        void* handle = ::dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        if (void* found = handle ? ::dlsym(handle, name) : nullptr) return reinterpret_cast<F>(found);
    }
    std::fprintf(stderr, "page_probe: no %s in the loaded WebKitGTK\n", name);
    std::abort();
}

std::string value_text(void* value) {
    static auto to_string = next<char* (*)(void*)>("jsc_value_to_string");
    char* text = value ? to_string(value) : nullptr;
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_answer(const std::string& text) {
    const std::string answer = query_path + ".answer";
    std::ofstream(answer + ".part") << text;
    std::rename((answer + ".part").c_str(), answer.c_str());
}

void on_message(void*, void* result, void*) {
    static auto get_value = next<void* (*)(void*)>("webkit_javascript_result_get_js_value");
    if (log_file) std::fprintf(log_file, "%s\n", value_text(get_value(result)).c_str());
}

void on_evaluated(void* web_view, void* result, void*) {
    static auto finish = next<void* (*)(void*, void*, void**)>("webkit_web_view_evaluate_javascript_finish");
    static auto unref = next<void (*)(void*)>("g_object_unref");
    struct GErrorView {
        unsigned domain;
        int code;
        const char* message;
    };
    void* error = nullptr;
    void* value = finish(web_view, result, &error);
    write_answer(value ? value_text(value) : std::string("error: ") + static_cast<GErrorView*>(error)->message);
    if (value) unref(value);
    query_running = false;
}

int poll_query(void*) {
    static auto evaluate = next<void (*)(void*, const char*, long, const char*, const char*, void*,
                                         void (*)(void*, void*, void*), void*)>("webkit_web_view_evaluate_javascript");
    if (query_running) return 1;
    const std::string running = query_path + ".running";
    if (std::rename(query_path.c_str(), running.c_str()) != 0) return 1;
    const std::string question = read_file(running);
    std::remove(running.c_str());
    query_running = true;
    evaluate(page, question.c_str(), -1, nullptr, nullptr, nullptr, on_evaluated, nullptr);
    return 1;  // G_SOURCE_CONTINUE
}

void add_probe(void* web_view) {
    static auto get_manager = next<void* (*)(void*)>("webkit_web_view_get_user_content_manager");
    static auto register_handler =
        next<int (*)(void*, const char*)>("webkit_user_content_manager_register_script_message_handler");
    static auto connect = next<unsigned long (*)(void*, const char*, void (*)(void*, void*, void*), void*, void*, int)>(
        "g_signal_connect_data");
    static auto script_new =
        next<void* (*)(const char*, int, int, const char* const*, const char* const*)>("webkit_user_script_new");
    static auto add_script = next<void (*)(void*, void*)>("webkit_user_content_manager_add_script");
    static auto script_unref = next<void (*)(void*)>("webkit_user_script_unref");
    static auto timeout_add = next<unsigned (*)(unsigned, int (*)(void*), void*)>("g_timeout_add");
    page = web_view;
    if (const char* path = std::getenv("TARNIX_TEST_PAGE_ERRORS")) log_file = std::fopen(path, "a");
    if (log_file) std::setvbuf(log_file, nullptr, _IOLBF, 0);
    if (const char* path = std::getenv("TARNIX_TEST_PAGE_ERROR_SCRIPT")) error_script = read_file(path);
    if (const char* path = std::getenv("TARNIX_TEST_PAGE_QUERY")) query_path = path;
    if (log_file && !error_script.empty()) {
        void* manager = get_manager(web_view);
        connect(manager, "script-message-received::tarnixPageErrors", on_message, nullptr, nullptr, 0);
        register_handler(manager, "tarnixPageErrors");
        void* user_script = script_new(error_script.c_str(), 0 /* all frames */, 0 /* document start */, nullptr, nullptr);
        add_script(manager, user_script);
        script_unref(user_script);
    }
    if (!query_path.empty()) timeout_add(50, poll_query, nullptr);
}

// Only this here: the strings above are set up after a constructor function runs.
__attribute__((constructor)) void start() { ::unsetenv("LD_PRELOAD"); }

}  // namespace

extern "C" void webkit_web_view_load_uri(void* web_view, const char* uri) {
    static auto real = next<void (*)(void*, const char*)>("webkit_web_view_load_uri");
    static bool added = false;
    if (!added) add_probe(web_view);
    added = true;
    real(web_view, uri);
}
