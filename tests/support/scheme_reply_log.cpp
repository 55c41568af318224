// Preloaded into the program by the window tests (LD_PRELOAD): writes one line
// "<status> <address>" for every reply the window module gives a devtools
// request through WebKit, and "error <address>: <message>" for every request
// it abandons, to the file named by TARNIX_TEST_SCHEME_LOG. The calls are
// WebKitGTK's own, passed on unchanged. LD_PRELOAD is removed at once so that
// WebKit's own processes (some in a sandbox that cannot see this file) start
// without it.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

std::FILE* log_file = nullptr;
std::mutex guard;
std::map<const void*, unsigned> statuses;  // response -> status set on it

// WebKitGTK's own function. The program opens the window module (and so
// WebKitGTK) with RTLD_LOCAL, out of RTLD_NEXT's reach: ask the library itself.
template <typename F>
F next(const char* name) {
    void* webkit = ::dlopen("libwebkit2gtk-4.1.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* found = webkit ? ::dlsym(webkit, name) : nullptr;
    if (!found) {
        std::fprintf(stderr, "scheme_reply_log: no %s in the loaded WebKitGTK\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(found);
}

const char* request_uri(void* request) {
    static auto get_uri = next<const char* (*)(void*)>("webkit_uri_scheme_request_get_uri");
    const char* uri = get_uri ? get_uri(request) : nullptr;
    return uri ? uri : "?";
}

__attribute__((constructor)) void open_log() {
    ::unsetenv("LD_PRELOAD");
    if (const char* path = std::getenv("TARNIX_TEST_SCHEME_LOG")) log_file = std::fopen(path, "a");
    if (log_file) std::setvbuf(log_file, nullptr, _IOLBF, 0);
}

}  // namespace

extern "C" {

void webkit_uri_scheme_response_set_status(void* response, unsigned status, const char* reason) {
    static auto real = next<void (*)(void*, unsigned, const char*)>("webkit_uri_scheme_response_set_status");
    {
        std::lock_guard<std::mutex> lock(guard);
        statuses[response] = status;
    }
    real(response, status, reason);
}

void webkit_uri_scheme_request_finish_with_response(void* request, void* response) {
    static auto real = next<void (*)(void*, void*)>("webkit_uri_scheme_request_finish_with_response");
    unsigned status = 0;  // never set: WebKit's default
    {
        std::lock_guard<std::mutex> lock(guard);
        auto found = statuses.find(response);
        if (found != statuses.end()) {
            status = found->second;
            statuses.erase(found);
        }
    }
    if (log_file) std::fprintf(log_file, "%u %s\n", status, request_uri(request));
    real(request, response);
}

void webkit_uri_scheme_request_finish_error(void* request, void* error) {
    static auto real = next<void (*)(void*, void*)>("webkit_uri_scheme_request_finish_error");
    struct GErrorView {
        unsigned domain;
        int code;
        const char* message;
    };
    if (log_file) std::fprintf(log_file, "error %s: %s\n", request_uri(request), static_cast<GErrorView*>(error)->message);
    real(request, error);
}

}  // extern "C"
