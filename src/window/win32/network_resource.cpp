/*
 * Each load runs on a detached thread that reads a file or a web address in chunks and posts them
 * to the window as heap-allocated pieces. The window's procedure takes each piece back, hands it
 * to the host core and sets the load's shared stop flag once the core refuses bytes. The thread
 * sees that flag at its next post and ends without another message. A load that is not stopped,
 * and whose posts succeed, ends with one piece marked last that carries its outcome.
 */
#include "window/win32/network_resource.h"

#include <winhttp.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/win32/wide_text.h"
#include "window/host_bridge/host_actions.h"
#include "window/host_bridge/host_decisions.h"

namespace {

// Each load fills one buffer of this size again and again, so this is also the most a single piece
// holds: 1 MiB.
constexpr DWORD chunk_bytes = 1u << 20;
// WinHTTP applies this to resolving, connecting, sending and receiving separately, so a whole load
// may take longer than 30 seconds.
constexpr int web_timeout_ms = 30000;

// What a load's thread posts to the window, in order: bytes, then the end.
struct Piece {
    std::uint64_t load = 0;
    std::string bytes;
    bool last = false;
    ResourceOutcome outcome;                  // with `last`
    std::shared_ptr<std::atomic<bool>> stop;  // set by the window once the core ended the load
};

// Posts the load's pieces; false once the window asked it to stop.
struct Poster {
    HWND window;
    std::uint64_t load;
    // Copies of the poster and the pieces it posts share this one flag, so it lives until the last
    // of them is gone, whichever side finishes first.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);

    bool post(std::string bytes, bool last, ResourceOutcome outcome) const {
        if (stop->load()) return false;
        auto piece = std::make_unique<Piece>(Piece{load, std::move(bytes), last, std::move(outcome), stop});
        // The message carries only a raw pointer. The unique_ptr keeps the piece until the post
        // has succeeded, so a failed one (the window is gone or its queue is full) frees it here.
        if (!PostMessageW(window, network_piece_message, 0, reinterpret_cast<LPARAM>(piece.get()))) return false;
        piece.release();  // the window's procedure owns it now
        return true;
    }
    // The bytes are copied because the reader overwrites its buffer with the next chunk while this
    // piece may still wait in the queue.
    bool bytes(std::string_view read) const { return post(std::string(read), false, {}); }
    void end(const ResourceOutcome& outcome) const { post({}, true, outcome); }
};

// ---- a file of this machine

ResourceOutcome file_error(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return resource_failed(-6, "net::ERR_FILE_NOT_FOUND");
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_CANT_ACCESS_FILE: return resource_failed(-10, "net::ERR_ACCESS_DENIED");
    default: return resource_failed(-2, "net::ERR_FAILED");
    }
}

// Runs on the load's thread. The type and size come from the open handle,
// so that nothing can be swapped in between; a folder does not open at all
// without backup semantics.
void read_file(Poster poster, std::wstring path) {
    // Shared writing lets a file open that another program still has open for writing. The
    // reparse-point flag opens a link itself instead of its target, so that the attribute check
    // below can turn it away.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return poster.end(file_error(GetLastError()));
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION information{};
    // The order matters: a pipe or a device is turned away by its type before it is asked for
    // attributes and a size.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return poster.end(resource_not_a_file());
    }
    // Checked before the first piece, so a file over the limit posts no bytes, only its end; one
    // of exactly the limit is read.
    if (static_cast<std::uint64_t>(size.QuadPart) > network_resource_max_bytes) {
        CloseHandle(file);
        return poster.end(resource_too_big());
    }
    std::string chunk(chunk_bytes, '\0');
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, chunk.data(), chunk_bytes, &read, nullptr)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            return poster.end(file_error(error));
        }
        // A successful read of no bytes is the end of the file, so an empty file posts its end
        // alone.
        if (read == 0) break;
        if (!poster.bytes(std::string_view(chunk.data(), read))) {
            CloseHandle(file);
            return;
        }
    }
    CloseHandle(file);
    poster.end(resource_succeeded());
}

// ---- an http or https address, on a thread of its own

ResourceOutcome web_error(DWORD error) {
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT: return resource_failed(-7, "net::ERR_TIMED_OUT");
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return resource_failed(-105, "net::ERR_NAME_NOT_RESOLVED");
    case ERROR_WINHTTP_CANNOT_CONNECT: return resource_failed(-102, "net::ERR_CONNECTION_REFUSED");
    case ERROR_WINHTTP_CONNECTION_ERROR: return resource_failed(-101, "net::ERR_CONNECTION_RESET");
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return resource_failed(-200, "net::ERR_CERT_INVALID");
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
    case ERROR_WINHTTP_INVALID_URL: return resource_failed(-300, "net::ERR_INVALID_URL");
    default: return resource_failed(-2, "net::ERR_FAILED");
    }
}

// Closes the request before its connection and the connection before its session, on every return
// from fetch. Handles that were not opened are still null and are skipped.
struct Handles {
    HINTERNET session = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
    ~Handles() {
        for (HINTERNET handle : {request, connection, session}) {
            if (handle != nullptr) WinHttpCloseHandle(handle);
        }
    }
};

// Runs on the load's thread.
void fetch(Poster poster, std::wstring url, std::wstring headers) {
    auto fail = [&](DWORD error) { poster.end(web_error(error)); };
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer makes WinHttpCrackUrl point into url instead of copying.
    // The parts are not null-terminated, so each is taken together with its length.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return fail(GetLastError());
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    // A fragment is the page's own: never sent.
    if (const std::size_t hash = path.find(L'#'); hash != std::wstring::npos) path.resize(hash);
    if (path.empty()) path = L"/";

    Handles handles;
    // Without the asynchronous flag every call below blocks until it is done, which is why a load
    // needs a thread of its own.
    handles.session = WinHttpOpen(L"tarnix_inspector", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
    if (handles.session == nullptr) return fail(GetLastError());
    WinHttpSetTimeouts(handles.session, web_timeout_ms, web_timeout_ms, web_timeout_ms, web_timeout_ms);
    handles.connection = WinHttpConnect(handles.session, host.c_str(), parts.nPort, 0);
    if (handles.connection == nullptr) return fail(GetLastError());
    const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    handles.request = WinHttpOpenRequest(handles.connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, secure);
    if (handles.request == nullptr) return fail(GetLastError());
    if (!headers.empty()) {
        // The two flags together replace a header that is already there and add one that is not.
        WinHttpAddRequestHeaders(handles.request, headers.c_str(), static_cast<DWORD>(headers.size()),
                                 WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
    }
    if (!WinHttpSendRequest(handles.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(handles.request, nullptr)) {
        return fail(GetLastError());
    }
    DWORD status = 0;
    DWORD status_size = sizeof status;
    if (!WinHttpQueryHeaders(handles.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX)) {
        return fail(GetLastError());
    }
    // WinHTTP follows redirects itself by default, so a 3xx status that gets here was not followed
    // and fails like a 404, with its status kept in the outcome.
    if (status < 200 || status >= 300) {
        return poster.end(
            ResourceOutcome{static_cast<int>(status), -379, "net::ERR_HTTP_RESPONSE_CODE_FAILURE", ""});
    }
    std::string chunk(chunk_bytes, '\0');
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(handles.request, chunk.data(), chunk_bytes, &read)) return fail(GetLastError());
        if (read == 0) break;
        // Stopped or no longer postable: no end is posted, and the handles close as the function
        // returns.
        if (!poster.bytes(std::string_view(chunk.data(), read))) return;
    }
    poster.end(resource_succeeded(static_cast<int>(status)));
}

}  // namespace

void read_local_file(HWND window, std::uint64_t load, const std::string& path, bool* thread_started) {
    if (thread_started != nullptr) *thread_started = true;
    // The thread gets its own poster and its own converted path, so the caller's string may go as
    // soon as this returns.
    std::thread(read_file, Poster{window, load}, utf16_from_utf8_lossy(path)).detach();
}

void start_web_load(HWND window, std::uint64_t load, const std::string& url, const std::string& headers,
                    bool* thread_started) {
    if (thread_started != nullptr) *thread_started = true;
    std::thread(fetch, Poster{window, load}, utf16_from_utf8_lossy(url), utf16_from_utf8_lossy(headers)).detach();
}

void handle_network_piece_message(HostCore& core, UINT message, LPARAM lparam) {
    if (message != network_piece_message) return;
    // Owned again from here, so the piece is freed on every path. Each message must be handled
    // only once, as its pointer is the piece's sole owner.
    const std::unique_ptr<Piece> piece(reinterpret_cast<Piece*>(lparam));
    if (piece->last) {
        resource_end(core, piece->load, piece->outcome);
    } else if (!resource_bytes(core, piece->load, piece->bytes)) {
        // Pieces already in the queue still arrive after this and are offered to the core as well;
        // the thread stops at its next post.
        piece->stop->store(true);
    }
}
