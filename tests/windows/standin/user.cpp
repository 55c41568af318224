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
//   key <keys>[ taken]       the user presses a key ("Ctrl+P", "F5", "Alt+Left",
//                            "Ctrl+Plus"), through the runtime's input path
//                            (runtime_acts.cpp); "taken": the page's own
//                            handlers take it
//   process <which>          "renderer" or "browser" exits, or the renderer is
//                            "unresponsive" (ProcessFailed)
//   close                    the window's close request
// Every script the program runs in the page is recorded by ExecuteScript.
#include "standin.h"

#include "../save_dialog_user.h"

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

namespace standin {
namespace {

using namespace save_dialog_user;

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
        HWND dialog = wait_for_dialog(owner, std::chrono::seconds(60));
        if (dialog == nullptr) {
            record("check FAILED: no Save dialog appeared");
            return;
        }
        HWND box = name_box(dialog);
        record("Save dialog offers \"" + utf8(text_of(box)) + "\" in " + utf8(folder_of(dialog)));
        if (answer == "cancel") {
            press(box, VK_ESCAPE);
            return;
        }
        type_name(box, wide(answer));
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
    } else if (word == "key") {
        press_key(rest);
    } else if (word == "process") {
        fail_process(rest);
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
