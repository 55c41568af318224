/*
 * Joins the host core to the WebView2 window in both directions. A text from the page is read
 * together with its sender's origin and, if it proves a valid message, acted on by the core. The
 * core answers through a table of functions that run scripts, write saved files, fill the
 * clipboard, start loads or zoom; connect_host_core fills that table, so it belongs before the
 * first message. The Save dialog and the pieces of loads come back through the window's messages,
 * where handle_page_bridge_message finishes them.
 */
#include "window/win32/page_bridge.h"

#include <shellapi.h>

#include <cstring>
#include <memory>
#include <optional>
#include <variant>

#include "platform/win32/wide_text.h"
#include "window/host_bridge/host_actions.h"
#include "window/host_bridge/host_message.h"
#include "window/host_bridge/page_reply.h"
#include "window/host_bridge/page_scripts.h"
#include "window/win32/controller_zoom.h"
#include "window/win32/network_resource.h"
#include "window/win32/page_script.h"
#include "window/win32/window_settings_file.h"
#include "window/win32/webview2_handlers.h"

namespace {

using namespace webview2;

// Creates the file empty (or empties it): it exists from the moment it was chosen.
bool create_empty(const std::string& path) {
    // WTF-8 can carry the unpaired surrogates that Windows allows in file names, so such a path
    // survives the way through the core.
    const std::wstring wide = utf16_from_wtf8(path);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool append_to(const std::string& path, std::string_view bytes) {
    const std::wstring wide = utf16_from_wtf8(path);
    // Append access puts each write at the file's end without a seek. OPEN_EXISTING makes the
    // append fail if the file has been deleted since, instead of starting a new one that lacks its
    // beginning.
    HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    while (!bytes.empty()) {
        // WriteFile counts in 32 bits, so one call gets at most 1 GiB: 2.5 GiB take three full
        // writes.
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD count = 0;
        // A success that wrote nothing counts as a failure, as the loop would otherwise never end.
        if (!WriteFile(file, bytes.data(), chunk, &count, nullptr) || count == 0) {
            written = false;
            break;
        }
        bytes.remove_prefix(count);
    }
    CloseHandle(file);
    return written;
}

// Travels through the message queue as a raw pointer; handle_page_bridge_message takes it back and
// frees it.
struct SaveRequest {
    std::uint64_t request;
    std::string suggested_name;
};

// Posted to the window, so that no dialog opens inside one of the runtime's events.
void choose_save_path(PageBridge& bridge, std::uint64_t request, const std::string& name) {
    auto posted = std::make_unique<SaveRequest>(SaveRequest{request, name});
    if (bridge.window != nullptr &&
        PostMessageW(bridge.window, save_request_message, 0, reinterpret_cast<LPARAM>(posted.get()))) {
        posted.release();  // the window's procedure owns it now
        return;
    }
    // No dialog will come, so the core gets its answer at once: no path.
    save_path_chosen(bridge.host, request, std::nullopt);
}

void copy_to_clipboard(HWND window, const std::string& text) {
    const std::wstring wide = utf16_from_utf8_lossy(text);
    // The clipboard's text format needs the closing null, so "abc" takes 8 bytes.
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return;
    std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
    GlobalUnlock(memory);
    // This fails while another program holds the clipboard open; the memory is then still ours to
    // free.
    if (!OpenClipboard(window)) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    // The clipboard owns the memory once it took it.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    CloseClipboard();
}

void open_in_browser(const std::string& url) {
    // The desktop's handler for http and https: the default browser.
    const std::wstring wide = utf16_from_utf8_lossy(url);
    ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// This window sees its keys only through the page: the bridge reports them.
HostPrimitives win32_primitives(PageBridge& bridge) {
    // The functions keep this pointer, not copies, so each call sees the web view, address and
    // zoom of that moment, even if they were set after the table was filled.
    PageBridge* b = &bridge;
    HostPrimitives host;
    host.run_in_page = [b](const std::string& script) { run_in_page(b->webview, script); };
    host.choose_save_path = [b](std::uint64_t request, const std::string& name) { choose_save_path(*b, request, name); };
    host.create_empty = create_empty;
    host.append = append_to;
    host.copy_text = [b](const std::string& text) { copy_to_clipboard(b->window, text); };
    host.open_url = open_in_browser;
    host.zoom = [b](ZoomChange change) { zoom_page(*b, change); };
    host.zoom_factor = [b] { return b->zoom; };
    host.reload = [b] {
        // The address the window shows now, which moves with --follow.
        if (b->webview == nullptr || b->frontend_address == nullptr) return;
        const std::wstring address = utf16_from_utf8_lossy(*b->frontend_address);
        b->webview->lpVtbl->Navigate(b->webview, address.c_str());
    };
    // As the close button: the place is written and the loop ends with 0.
    host.close = [b] { PostMessageW(b->window, WM_CLOSE, 0, 0); };
    host.quit_key = QuitKey::absent;  // Ctrl+Q quits nothing on Windows
    host.read_local_file = [b](std::uint64_t load, const std::string& path) {
        read_local_file(b->window, load, path, b->thread_started);
    };
    host.start_web_load = [b](std::uint64_t load, const std::string& url, const std::string& headers) {
        start_web_load(b->window, load, url, headers, b->thread_started);
    };
    return host;
}

}  // namespace

HRESULT add_bridge_script(ICoreWebView2* webview) {
    HRESULT result = S_OK;
    for (const char* text : {host_bridge_js, key_reports_js, worker_threads_js, flood_batching_js}) {
        const std::wstring script = utf16_from_utf8_lossy(text);
        ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* added = make_add_script_completed_handler();
        result = webview->lpVtbl->AddScriptToExecuteOnDocumentCreated(webview, script.c_str(), added);
        // Gives up only our own reference, on success and failure alike.
        release(added);
        // The first refusal ends the loop and is the result; scripts added before it stay added.
        // S_OK says only that the calls were accepted, as their completions arrive later.
        if (FAILED(result)) break;
    }
    return result;
}

void connect_host_core(PageBridge& bridge) { bridge.host.primitives = win32_primitives(bridge); }

void receive_bridge_message(PageBridge& bridge, std::string_view source, std::string_view text) {
    if (bridge.webview == nullptr || bridge.frontend_address == nullptr) return;
    const auto read = read_host_message(page_origin(source), page_origin(*bridge.frontend_address), text);
    // A result that holds no HostMessage is dropped without an answer to the page.
    if (const auto* message = std::get_if<HostMessage>(&read)) act_on_host_message(bridge.host, *message);
}

void handle_page_bridge_message(PageBridge& bridge, UINT message, LPARAM lparam) {
    if (message == WM_DESTROY) {
        release(bridge.webview);
        return;
    }
    // It takes lparam only under its own message number, so one pointer is never claimed both as a
    // piece and as a save request.
    handle_network_piece_message(bridge.host, message, lparam);
    if (message != save_request_message) return;
    const std::unique_ptr<SaveRequest> request(reinterpret_cast<SaveRequest*>(lparam));
    std::optional<std::wstring> chosen;
    // Without a web view no dialog opens, but the core still gets an empty answer for this
    // request.
    if (bridge.webview != nullptr) chosen = ask_save_path(bridge.window, request->suggested_name, bridge.folder);
    save_path_chosen(bridge.host, request->request,
                     chosen ? std::optional<std::string>(wtf8_from_utf16(*chosen)) : std::nullopt);
}
