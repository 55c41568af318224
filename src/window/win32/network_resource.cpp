#include "window/win32/network_resource.h"

#include <winhttp.h>

#include <memory>
#include <string>
#include <thread>
#include <variant>

#include "platform/win32/wide_text.h"
#include "window/host_bridge/host_decisions.h"
#include "window/host_bridge/page_reply.h"
#include "window/win32/page_script.h"

namespace {

constexpr DWORD chunk_bytes = 1u << 20;
constexpr int web_timeout_ms = 30000;

struct NetError {
    int number;
    const char* name;
};

std::string too_big_message() { return "Larger than " + std::to_string(network_resource_max_bytes >> 20) + " MiB"; }

// What goes into the page, in order: stream texts, then the outcome.
struct Piece {
    std::uint64_t id = 0;
    std::int32_t stream_id = 0;
    std::string text;       // streamed when there is no outcome yet
    bool last = false;      // the outcome, which answers the call
    std::string outcome;    // network_outcome_json
};

void run_piece(webview2::ICoreWebView2* webview, const Piece& piece) {
    if (!piece.last) {
        if (!piece.text.empty()) run_in_page(webview, page_stream_script(piece.stream_id, piece.text));
        return;
    }
    run_in_page(webview, page_answer_script(piece.id, piece.outcome));
}

// Cuts the bytes read into texts of whole characters, hands each on, and
// counts them against the limit.
struct Streamer {
    std::uint64_t id;
    std::int32_t stream_id;
    std::string carry;  // the start of a character cut at the end of the last chunk
    std::uint64_t total = 0;

    Piece text_piece(std::string text) const {
        Piece piece;
        piece.id = id;
        piece.stream_id = stream_id;
        piece.text = std::move(text);
        return piece;
    }

    // False once the limit is passed.
    template <class Deliver>
    bool add(std::string_view bytes, Deliver&& deliver) {
        total += bytes.size();
        if (total > network_resource_max_bytes) return false;
        std::string text = std::move(carry);
        text.append(bytes);
        const std::size_t whole = utf8_whole_prefix(text);
        carry = text.substr(whole);
        text.resize(whole);
        if (!text.empty()) deliver(text_piece(std::move(text)));
        return true;
    }
    template <class Deliver>
    void finish(Deliver&& deliver, int status, int net_error, std::string_view name, std::string_view message) {
        if (!carry.empty() && net_error == 0) deliver(text_piece(std::move(carry)));
        Piece outcome;
        outcome.id = id;
        outcome.stream_id = stream_id;
        outcome.last = true;
        outcome.outcome = network_outcome_json(status, net_error, name, message);
        deliver(std::move(outcome));
    }
};

// ---- a file of this machine

NetError file_error(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return {-6, "net::ERR_FILE_NOT_FOUND"};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return {-10, "net::ERR_ACCESS_DENIED"};
    default: return {-2, "net::ERR_FAILED"};
    }
}

void load_file(webview2::ICoreWebView2* webview, Streamer& streamer, const std::string& path) {
    auto deliver = [webview](Piece piece) { run_piece(webview, piece); };
    const std::wstring wide = utf16_from_utf8_lossy(path);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &attributes)) {
        const NetError net = file_error(GetLastError());
        streamer.finish(deliver, 404, net.number, net.name, "");
        return;
    }
    // Only a regular file is read: a folder, a pipe or a device could never end.
    if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        streamer.finish(deliver, 404, -2, "net::ERR_FAILED", "Not a file");
        return;
    }
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const NetError net = file_error(GetLastError());
        streamer.finish(deliver, 404, net.number, net.name, "");
        return;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        streamer.finish(deliver, 404, -2, "net::ERR_FAILED", "Not a file");
        return;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > network_resource_max_bytes) {
        CloseHandle(file);
        streamer.finish(deliver, 404, -8, "net::ERR_FILE_TOO_BIG", too_big_message());
        return;
    }
    std::string chunk(chunk_bytes, '\0');
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, chunk.data(), chunk_bytes, &read, nullptr)) {
            const NetError net = file_error(GetLastError());
            CloseHandle(file);
            streamer.finish(deliver, 404, net.number, net.name, "");
            return;
        }
        if (read == 0) break;
        if (!streamer.add(std::string_view(chunk.data(), read), deliver)) {
            CloseHandle(file);
            streamer.finish(deliver, 404, -8, "net::ERR_FILE_TOO_BIG", too_big_message());
            return;
        }
    }
    CloseHandle(file);
    streamer.finish(deliver, 200, 0, "", "");
}

// ---- an http or https address, on a thread of its own

NetError web_error(DWORD error) {
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT: return {-7, "net::ERR_TIMED_OUT"};
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return {-105, "net::ERR_NAME_NOT_RESOLVED"};
    case ERROR_WINHTTP_CANNOT_CONNECT: return {-102, "net::ERR_CONNECTION_REFUSED"};
    case ERROR_WINHTTP_CONNECTION_ERROR: return {-101, "net::ERR_CONNECTION_RESET"};
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return {-200, "net::ERR_CERT_INVALID"};
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
    case ERROR_WINHTTP_INVALID_URL: return {-300, "net::ERR_INVALID_URL"};
    default: return {-2, "net::ERR_FAILED"};
    }
}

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

// Runs on the load's thread; every piece is posted to `window`.
void fetch(HWND window, Streamer streamer, std::wstring url, std::wstring headers) {
    auto deliver = [window](Piece piece) {
        auto posted = std::make_unique<Piece>(std::move(piece));
        if (PostMessageW(window, network_piece_message, 0, reinterpret_cast<LPARAM>(posted.get()))) posted.release();
    };
    auto fail = [&](DWORD error) {
        const NetError net = web_error(error);
        streamer.finish(deliver, 404, net.number, net.name, "");
    };
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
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
    if (status < 200 || status >= 300) {
        streamer.finish(deliver, static_cast<int>(status), -379, "net::ERR_HTTP_RESPONSE_CODE_FAILURE", "");
        return;
    }
    std::string chunk(chunk_bytes, '\0');
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(handles.request, chunk.data(), chunk_bytes, &read)) return fail(GetLastError());
        if (read == 0) break;
        if (!streamer.add(std::string_view(chunk.data(), read), deliver)) {
            streamer.finish(deliver, 404, -8, "net::ERR_FILE_TOO_BIG", too_big_message());
            return;
        }
    }
    streamer.finish(deliver, static_cast<int>(status), 0, "", "");
}

}  // namespace

void load_network_resource(webview2::ICoreWebView2* webview, HWND window, std::uint64_t id,
                           const LoadNetworkResourceCall& call, bool* thread_started) {
    Streamer streamer{id, call.stream_id, {}};
    const ResourceSource source = resource_source(call.url);
    if (const auto* refused = std::get_if<RefusedResource>(&source)) {
        streamer.finish([webview](Piece piece) { run_piece(webview, piece); }, 404, refused->net_error,
                        refused->net_error_name, refused->message);
    } else if (const auto* file = std::get_if<LocalFileResource>(&source)) {
        load_file(webview, streamer, file->path);
    } else if (const auto* web = std::get_if<WebResource>(&source)) {
        if (thread_started != nullptr) *thread_started = true;
        std::thread(fetch, window, std::move(streamer), utf16_from_utf8_lossy(web->url),
                    utf16_from_utf8_lossy(call.headers))
            .detach();
    }
}

void handle_network_piece_message(webview2::ICoreWebView2* webview, UINT message, LPARAM lparam) {
    if (message != network_piece_message) return;
    const std::unique_ptr<Piece> piece(reinterpret_cast<Piece*>(lparam));
    if (webview != nullptr) run_piece(webview, *piece);
}
