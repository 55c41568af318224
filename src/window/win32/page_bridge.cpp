#include "window/win32/page_bridge.h"

#include <shellapi.h>

#include <cstring>
#include <memory>
#include <optional>
#include <variant>

#include "platform/win32/wide_text.h"
#include "window/host_bridge/host_decisions.h"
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

void answer(const PageBridge& bridge, std::uint64_t id, std::string_view value_json) {
    if (id != 0) run_in_page(bridge.webview, page_answer_script(id, value_json));
}

void answer_path(const PageBridge& bridge, std::uint64_t id, const std::wstring* path) {
    answer(bridge, id, path != nullptr ? json_quote(wtf8_from_utf16(*path)) : "null");
}

// Creates the file empty (or empties it): it exists from the moment it was chosen.
bool create_empty(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Each piece is on disk once this returns; no file stays open between pieces.
bool append_to(const std::wstring& path, std::string_view bytes) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        DWORD count = 0;
        if (!WriteFile(file, bytes.data(), chunk, &count, nullptr) || count == 0) {
            written = false;
            break;
        }
        bytes.remove_prefix(count);
    }
    CloseHandle(file);
    return written;
}

struct SaveRequest {
    std::uint64_t id;
    std::string url;
};

void save(PageBridge& bridge, std::uint64_t id, const SaveCall& call) {
    if (!call.force_save_as) {
        const auto known = bridge.path_by_url.find(call.url);
        if (known != bridge.path_by_url.end()) {
            const std::wstring path = known->second;
            answer_path(bridge, id, create_empty(path) ? &path : nullptr);
            return;
        }
    }
    auto request = std::make_unique<SaveRequest>(SaveRequest{id, call.url});
    if (bridge.window != nullptr &&
        PostMessageW(bridge.window, save_request_message, 0, reinterpret_cast<LPARAM>(request.get()))) {
        request.release();  // the window's procedure owns it now
        return;
    }
    answer_path(bridge, id, nullptr);
}

void show_save_dialog(PageBridge& bridge, const SaveRequest& request) {
    const std::optional<std::wstring> chosen =
        ask_save_path(bridge.window, suggested_file_name(request.url), bridge.folder);
    if (chosen && create_empty(*chosen)) {
        bridge.path_by_url[request.url] = *chosen;
        answer_path(bridge, request.id, &*chosen);
        return;
    }
    answer_path(bridge, request.id, nullptr);
}

void write_piece(const PageBridge& bridge, std::uint64_t id, const WriteCall& call) {
    const auto known = bridge.path_by_url.find(call.url);
    const bool written = known != bridge.path_by_url.end() && append_to(known->second, call.bytes);
    answer(bridge, id, written ? "true" : "false");
}

void copy_to_clipboard(HWND window, const std::string& text) {
    const std::wstring wide = utf16_from_utf8_lossy(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return;
    std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
    GlobalUnlock(memory);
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
    if (!open_in_browser_allowed(url)) return;
    // The desktop's handler for http and https: the default browser.
    const std::wstring wide = utf16_from_utf8_lossy(url);
    ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void act_on_key(PageBridge& bridge, std::string_view frontend_address, const WindowKeyCall& key) {
    // Ctrl+Q quits nothing on Windows.
    switch (reported_key_action(key, QuitKey::absent)) {
    case WindowKeyAction::zoom_in: zoom_page(bridge, ZoomChange::in); break;
    case WindowKeyAction::zoom_out: zoom_page(bridge, ZoomChange::out); break;
    case WindowKeyAction::reset_zoom: zoom_page(bridge, ZoomChange::reset); break;
    case WindowKeyAction::reload: {
        // The address the window shows now, which moves with --follow.
        const std::wstring address = utf16_from_utf8_lossy(frontend_address);
        bridge.webview->lpVtbl->Navigate(bridge.webview, address.c_str());
        break;
    }
    case WindowKeyAction::close:
        // As the close button: the place is written and the loop ends with 0.
        PostMessageW(bridge.window, WM_CLOSE, 0, 0);
        break;
    case WindowKeyAction::none: break;
    }
}

void act(PageBridge& bridge, std::string_view frontend_address, const HostMessage& message) {
    const HostCall& call = message.call;
    if (const auto* save_call = std::get_if<SaveCall>(&call)) {
        save(bridge, message.id, *save_call);
    } else if (const auto* write = std::get_if<WriteCall>(&call)) {
        write_piece(bridge, message.id, *write);
    } else if (std::holds_alternative<CloseCall>(call)) {
        // Every piece is on disk as it arrives and no file stays open: nothing left to do.
    } else if (const auto* copy = std::get_if<CopyTextCall>(&call)) {
        copy_to_clipboard(bridge.window, copy->text);
    } else if (const auto* link = std::get_if<OpenInNewTabCall>(&call)) {
        open_in_browser(link->url);
    } else if (const auto* resource = std::get_if<LoadNetworkResourceCall>(&call)) {
        load_network_resource(bridge.webview, bridge.window, message.id, *resource, bridge.thread_started);
    } else if (const auto* zoom = std::get_if<ZoomCall>(&call)) {
        zoom_page(bridge, zoom->change);
    } else if (std::holds_alternative<ZoomFactorCall>(call)) {
        answer(bridge, message.id, json_number(bridge.zoom));
    } else if (const auto* key = std::get_if<WindowKeyCall>(&call)) {
        act_on_key(bridge, frontend_address, *key);
    }
}

}  // namespace

HRESULT add_bridge_script(ICoreWebView2* webview) {
    const std::wstring script = utf16_from_utf8_lossy(host_bridge_js);
    ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* added = make_add_script_completed_handler();
    const HRESULT result = webview->lpVtbl->AddScriptToExecuteOnDocumentCreated(webview, script.c_str(), added);
    release(added);
    return result;
}

void receive_bridge_message(PageBridge& bridge, std::string_view frontend_address, std::string_view source,
                            std::string_view text) {
    if (bridge.webview == nullptr) return;
    const auto read = read_host_message(page_origin(source), page_origin(frontend_address), text);
    if (const auto* message = std::get_if<HostMessage>(&read)) act(bridge, frontend_address, *message);
}

void handle_page_bridge_message(PageBridge& bridge, UINT message, LPARAM lparam) {
    if (message == WM_DESTROY) {
        release(bridge.webview);
        return;
    }
    if (message != save_request_message) return;
    const std::unique_ptr<SaveRequest> request(reinterpret_cast<SaveRequest*>(lparam));
    if (bridge.webview == nullptr) return;
    show_save_dialog(bridge, *request);
}
