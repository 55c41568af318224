// The page's bridge and its user, played from a steps file
// (TARNIX_STANDIN_SCRIPT "bridge=<file>"), one step a line, each run once the
// one before is done:
//   post <text>              the page posts <text> (from the page's own address)
//   post_from <address> <text>  a document at <address> posts <text>
//   dialog <path>            the user answers the program's Save dialog:
//                            <path> typed into its name box, then Enter
//   dialog cancel            the user presses Escape in it
//   await <id>               until the program answers call <id> in the page
//   clipboard                the clipboard's text is recorded
//   until_file <path>        until <path> exists (up to 30 s): what the
//                            program started elsewhere has done its part
//   close                    the window's close request
// Every script the program runs in the page is recorded by ExecuteScript.
#include "standin.h"

#include <dlgs.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace standin {
namespace {

std::vector<std::string>& steps() {
    static std::vector<std::string> lines;
    return lines;
}
std::size_t next_step = 0;
std::string awaited;  // the answer the next step waits for: "answer(<id>,"
// Answers the program has run so far: one can come before its await step,
// when the program answers inside the post itself.
std::set<std::string> answered;

HWND top_window() { return GetAncestor(browser().host, GA_ROOT); }

std::string text_of(HWND window) {
    wchar_t text[2048] = {};
    const int length = static_cast<int>(SendMessageW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text)));
    return utf8(std::wstring_view(text, length > 0 ? length : 0));
}

// The dialog window owned by the program's window, once it is there (up to 60 s).
HWND wait_for_dialog(HWND owner) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        for (HWND at = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); at != nullptr;
             at = FindWindowExW(nullptr, at, L"#32770", nullptr)) {
            if (GetWindow(at, GW_OWNER) == owner && IsWindowVisible(at)) return at;
        }
        Sleep(20);
    }
    return nullptr;
}

HWND first_edit_in(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (std::wstring_view(name) == L"Edit") return child;
        if (HWND inner = first_edit_in(child)) return inner;
    }
    return nullptr;
}

// The name box of the Explorer-style dialog: the edit box in its name combo box.
HWND name_box(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, cmb13)) {
        if (HWND edit = first_edit_in(combo)) return edit;
        return combo;
    }
    return GetDlgItem(dialog, edt1);
}

void press(HWND window, UINT key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void run_next_step();

std::wstring awaited_file;  // the file an until_file step waits for
std::chrono::steady_clock::time_point file_deadline;

// On the program's thread, as its loop dispatches the timer: the step after
// until_file once the file is there or the time is up.
void CALLBACK look_for_file(HWND, UINT, UINT_PTR timer, DWORD) {
    if (GetFileAttributesW(awaited_file.c_str()) == INVALID_FILE_ATTRIBUTES &&
        std::chrono::steady_clock::now() < file_deadline) {
        return;
    }
    KillTimer(nullptr, timer);
    post_step(run_next_step);
}

// From a thread of its own: the dialog is modal, so the program's thread is
// inside it until the user is done.
void answer_dialog(std::string answer) {
    HWND owner = top_window();
    std::thread([owner, answer] {
        HWND dialog = wait_for_dialog(owner);
        if (dialog == nullptr) {
            record("check FAILED: no Save dialog appeared");
            return;
        }
        HWND box = name_box(dialog);
        wchar_t folder[MAX_PATH] = {};
        SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
        record("Save dialog offers \"" + text_of(box) + "\" in " + utf8(folder));
        if (answer == "cancel") {
            press(box, VK_ESCAPE);
            return;
        }
        // Each key waits for the dialog's thread to take it, as typing does.
        SendMessageW(box, EM_SETSEL, 0, -1);
        SendMessageW(box, WM_CHAR, VK_BACK, 1);
        for (wchar_t c : wide(answer)) SendMessageW(box, WM_CHAR, c, 1);
        press(box, VK_RETURN);
    }).detach();
}

std::string clipboard_text() {
    if (!OpenClipboard(nullptr)) return "(the clipboard cannot be opened)";
    std::string text = "(no text)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = utf8(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void run_step(const std::string& step) {
    const std::size_t space = step.find(' ');
    const std::string word = step.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : step.substr(space + 1);
    if (word == "post") {
        post_web_message(browser().navigated, wide(rest));
    } else if (word == "post_from") {
        const std::size_t gap = rest.find(' ');
        post_web_message(wide(rest.substr(0, gap)), wide(rest.substr(gap + 1)));
    } else if (word == "dialog") {
        answer_dialog(rest);
    } else if (word == "await") {
        const std::string answer = "answer(" + rest + ",";
        if (answered.count(answer) == 0) {
            awaited = answer;
            return;  // the answer runs the next step
        }
    } else if (word == "clipboard") {
        std::string line;
        for (char c : clipboard_text()) line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
        record("clipboard: " + line);
    } else if (word == "until_file") {
        awaited_file = wide(rest);
        file_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        SetTimer(nullptr, 0, 50, look_for_file);
        return;
    } else if (word == "close") {
        record("close request posted");
        PostMessageW(top_window(), WM_CLOSE, 0, 0);
        return;
    }
    post_step(run_next_step);
}

void run_next_step() {
    if (next_step >= steps().size()) return;
    run_step(steps()[next_step++]);
}

}  // namespace

void start_bridge_steps(const std::wstring& file) {
    std::ifstream lines(file.c_str());
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) steps().push_back(line);
    }
    record("bridge steps: " + std::to_string(steps().size()));
    post_step(run_next_step);
}

void note_page_script(const std::string& script) {
    const std::size_t at = script.find("answer(");
    if (at != std::string::npos) {
        const std::size_t comma = script.find(',', at);
        if (comma != std::string::npos) answered.insert(script.substr(at, comma + 1 - at));
    }
    if (awaited.empty() || script.find(awaited) == std::string::npos) return;
    awaited.clear();
    post_step(run_next_step);
}

}  // namespace standin
