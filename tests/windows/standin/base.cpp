// The stand-in's plumbing: its record, its script, reference counting, slot
// tables, the message window and the exported entry point.
#include <array>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <cwctype>
#include <deque>
#include <fstream>
#include <iterator>
#include <utility>

#include "standin.h"

namespace standin {

// ---- identifiers, written from the facts sheet

const GUID iid_environment = {0xB96D755E, 0x0319, 0x4E92, {0xA2, 0x96, 0x23, 0x43, 0x6F, 0x46, 0xA1, 0xFC}};
// query and keep_handler compare these whole, so one wrong digit makes a supported interface look
// missing and the answer is E_NOINTERFACE.
const GUID iid_environment10 = {0xEE0EB9DF, 0x6F12, 0x46CE, {0xB5, 0x3F, 0x3F, 0x47, 0xB9, 0xC9, 0x28, 0xE0}};
const GUID iid_controller_options = {0x12AAE616, 0x8CCB, 0x44EC, {0xBC, 0xB3, 0xEB, 0x18, 0x31, 0x88, 0x16, 0x35}};
const GUID iid_environment_options = {0x2FDE08A8, 0x1E9A, 0x4766, {0x8C, 0x05, 0x95, 0xA9, 0xCE, 0xB9, 0xD1, 0xC5}};
const GUID iid_controller = {0x4D00C0D1, 0x9434, 0x4EB6, {0x80, 0x78, 0x86, 0x97, 0xA5, 0x60, 0x33, 0x4F}};
const GUID iid_webview = {0x76ECEACB, 0x0462, 0x4D94, {0xAC, 0x83, 0x42, 0x3A, 0x67, 0x93, 0x77, 0x5E}};
const GUID iid_webview_4 = {0x20D02D59, 0x6DF2, 0x42DC, {0xBD, 0x06, 0xF9, 0x8A, 0x69, 0x4B, 0x13, 0x02}};
const GUID iid_webview_22 = {0xDB75DFC7, 0xA857, 0x4632, {0xA3, 0x98, 0x69, 0x69, 0xDD, 0xE2, 0x6C, 0x0A}};
const GUID iid_settings = {0xE562E4F0, 0xD7FA, 0x43AC, {0x8D, 0x71, 0xC0, 0x51, 0x50, 0x49, 0x9F, 0x00}};
const GUID iid_settings3 = {0xFDB5AB74, 0xAF33, 0x4854, {0x84, 0xF0, 0x0A, 0x63, 0x1D, 0xEB, 0x5E, 0xBA}};
const GUID iid_process_failed_event_handler = {
    0x79E0AEA4, 0x990B, 0x42D9, {0xAA, 0x1D, 0x0F, 0xCC, 0x2E, 0x5B, 0xC7, 0xF1}};
const GUID iid_process_failed_event_args = {
    0x8155A9A4, 0x1474, 0x4A86, {0x8C, 0xAE, 0x15, 0x1B, 0x0F, 0xA6, 0xB8, 0xCA}};
const GUID iid_zoom_factor_changed_event_handler = {
    0xB52D71D6, 0xC4DF, 0x4543, {0xA9, 0x0C, 0x64, 0xA3, 0xE6, 0x0F, 0x38, 0xCB}};
const GUID iid_accelerator_key_pressed_event_handler = {
    0xB29C7E28, 0xFA79, 0x41A8, {0x8E, 0x44, 0x65, 0x81, 0x1C, 0x76, 0xDC, 0xB2}};
const GUID iid_accelerator_key_pressed_event_args = {
    0x9F760F8A, 0xFB79, 0x42BE, {0x99, 0x90, 0x7B, 0x56, 0x90, 0x0F, 0xA9, 0xC7}};
const GUID iid_settings4 = {0xCB56846C, 0x4168, 0x4D53, {0xB0, 0x4F, 0x03, 0xB6, 0xD6, 0x79, 0x6F, 0xF2}};
const GUID iid_settings5 = {0x183E7052, 0x1D03, 0x43A0, {0xAB, 0x99, 0x98, 0xE0, 0x43, 0xB6, 0x6B, 0x39}};
const GUID iid_settings6 = {0x11CB3ACD, 0x9BC8, 0x43B8, {0x83, 0xBF, 0xF4, 0x07, 0x53, 0x71, 0x4F, 0x87}};
const GUID iid_settings9 = {0x0528A73B, 0xE92D, 0x49F4, {0x92, 0x7A, 0xE5, 0x47, 0xDD, 0xDA, 0xA3, 0x7D}};
const GUID iid_web_resource_requested_event_args = {
    0x453E667F, 0x12C7, 0x49D4, {0xBE, 0x6D, 0xDD, 0xBE, 0x79, 0x56, 0xF5, 0x7A}};
const GUID iid_web_resource_request = {0x97055CD4, 0x512C, 0x4264, {0x8B, 0x5F, 0xE3, 0xF4, 0x46, 0xCE, 0xA6, 0xA5}};
const GUID iid_http_request_headers = {0xE86CAC0E, 0x5523, 0x465C, {0xB5, 0x36, 0x8F, 0xB9, 0xFC, 0x8C, 0x8C, 0x60}};
const GUID iid_http_headers_collection_iterator = {
    0x0702FC30, 0xF43B, 0x47BB, {0xAB, 0x52, 0xA4, 0x2C, 0xB5, 0x52, 0xAD, 0x9F}};
const GUID iid_deferral = {0xC10E7F7B, 0xB585, 0x46F0, {0xA6, 0x23, 0x8B, 0xEF, 0xBF, 0x3E, 0x4E, 0xE0}};
const GUID iid_new_window_requested_event_args = {
    0x34ACB11C, 0xFC37, 0x4418, {0x91, 0x32, 0xF9, 0xC2, 0x1D, 0x1E, 0xAF, 0xB9}};
const GUID iid_download_starting_event_args = {
    0xE99BBE21, 0x43E9, 0x4544, {0xA7, 0x32, 0x28, 0x27, 0x64, 0xEA, 0xFA, 0x60}};
const GUID iid_web_resource_response = {0xAAFCC94F, 0xFA27, 0x48FD, {0x97, 0xDF, 0x83, 0x0E, 0xF7, 0x5A, 0xAE, 0xC9}};
const GUID iid_environment_completed_handler = {
    0x4E8A3389, 0xC9D8, 0x4BD2, {0xB6, 0xB5, 0x12, 0x4F, 0xEE, 0x6C, 0xC1, 0x4D}};
const GUID iid_controller_completed_handler = {
    0x6C4819F3, 0xC9B7, 0x4260, {0x81, 0x27, 0xC9, 0xF5, 0xBD, 0xE7, 0xF6, 0x8C}};
const GUID iid_web_resource_requested_event_handler = {
    0xAB00B74C, 0x15F1, 0x4646, {0x80, 0xE8, 0xE7, 0x63, 0x41, 0xD2, 0x5D, 0x71}};
const GUID iid_new_window_requested_event_handler = {
    0xD4C185FE, 0xC81C, 0x4989, {0x97, 0xAF, 0x2D, 0x3F, 0xA7, 0xAB, 0x56, 0x51}};
const GUID iid_window_close_requested_event_handler = {
    0x5C19E9E0, 0x092F, 0x486B, {0xAF, 0xFA, 0xCA, 0x82, 0x31, 0x91, 0x30, 0x39}};
const GUID iid_download_starting_event_handler = {
    0xEFEDC989, 0xC396, 0x41CA, {0x83, 0xF7, 0x07, 0xF8, 0x45, 0xA5, 0x57, 0x24}};
const GUID iid_navigation_starting_event_handler = {
    0x9ADBE429, 0xF36D, 0x432B, {0x9D, 0xDC, 0xF8, 0x88, 0x1F, 0xBD, 0x76, 0xE3}};
const GUID iid_navigation_starting_event_args = {
    0x5B495469, 0xE119, 0x438A, {0x9B, 0x18, 0x76, 0x04, 0xF2, 0x5F, 0x2E, 0x49}};
const GUID iid_execute_script_completed_handler = {
    0x49511172, 0xCC67, 0x4BCA, {0x99, 0x23, 0x13, 0x71, 0x12, 0xF4, 0xC4, 0xCC}};
const GUID iid_add_script_completed_handler = {
    0xB99369F3, 0x9B11, 0x47B5, {0xBC, 0x6F, 0x8E, 0x78, 0x95, 0xFC, 0xEA, 0x17}};
const GUID iid_web_message_received_event_handler = {
    0x57213F19, 0x00E6, 0x49FA, {0x8E, 0x07, 0x89, 0x8E, 0xA0, 0x1E, 0xCB, 0xD2}};
const GUID iid_web_message_received_event_args = {
    0x0F99A40C, 0xE962, 0x4207, {0x9E, 0x92, 0xE3, 0xD5, 0x42, 0xEF, 0xF8, 0x49}};

// ---- record

std::string utf8(std::wstring_view text) {
    // The conversion call fails for a length of 0, so empty text leaves early. Otherwise the first
    // call only measures and the second fills the string; because the length is passed, no
    // terminator is counted.
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    // Measured first, as in utf8, because the two lengths differ: "é" is two bytes but one
    // wchar_t.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size);
    return out;
}

std::string hex(HRESULT result) {
    char text[16];
    // The cast keeps a negative HRESULT at eight digits: E_NOINTERFACE prints as 0x80004002, ten
    // characters and a terminator in the 16.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

std::wstring environment_value(const wchar_t* name) {
    wchar_t value[4096];
    const DWORD length = GetEnvironmentVariableW(name, value, 4096);
    // For a value that does not fit, the system returns the size it needs, which is above 4096.
    // Unset, empty and too long therefore all come back as an empty string.
    return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

// Written through at once: the program ends its process from inside its loop.
void record(const std::string& line) {
    // The path is read at the first call and kept for the life of the process. Without one,
    // recording is silently off.
    static const std::wstring path = environment_value(L"TARNIX_STANDIN_LOG");
    if (path.empty()) return;
    // Append access puts each write at the end of the file, and the sharing flags let a test read
    // the record while the program still runs.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // Text and line break go out in a single write, so that another writer's line cannot come
    // between them.
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The receiver of a COM out string frees it with CoTaskMemFree, so the copy has to come from the
// matching allocator. The size includes the terminator: "ab" takes 6 bytes.
LPWSTR task_text(const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    memcpy(copy, text.c_str(), bytes);
    return copy;
}

// Binary mode keeps line breaks as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string file_bytes(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A failed check only leaves its line in the record, and the caller goes on. release and
// unexpected_slot write the same "check FAILED: " prefix, so one search finds them too.
void check(bool ok, const std::string& what) { record(std::string(ok ? "check ok: " : "check FAILED: ") + what); }

// ---- script

Script& script() {
    // Parsed once, at the first use, from words separated by commas, so a file path in the script
    // cannot contain a comma. Words that match nothing are ignored. Callers share this one object,
    // which also holds the counts that scripted_failure keeps.
    static Script parsed = [] {
        Script s;
        const std::string text = utf8(environment_value(L"TARNIX_STANDIN_SCRIPT"));
        std::size_t start = 0;
        // For "old,no_page", 11 characters long, the words start at 0 and 4; start then becomes 12
        // and the loop ends.
        while (start <= text.size()) {
            std::size_t end = text.find(',', start);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(start, end - start);
            if (word == "old") s.old_runtime = true;
            if (word == "close=sent") s.close_sent = true;
            if (word == "no_page") s.page = false;
            // rfind at position 0 tests for a prefix, and the number given to substr is that
            // prefix's length, so the two have to change together.
            if (word.rfind("follow=", 0) == 0) s.close_file = wide(word.substr(7));
            if (word.rfind("navigations=", 0) == 0) s.navigations_file = wide(word.substr(12));
            if (word.rfind("bridge=", 0) == 0) s.bridge_file = wide(word.substr(7));
            if (word.rfind("reattach=", 0) == 0) {
                // 9 is the length of "reattach=". "reattach=a+b" gives the answers "a" and "b";
                // "reattach=" alone gives one empty answer, because from may equal the size.
                for (std::size_t from = 9; from <= word.size();) {
                    std::size_t plus = word.find('+', from);
                    if (plus == std::string::npos) plus = word.size();
                    s.reattach_answers.push_back(word.substr(from, plus - from));
                    from = plus + 1;
                }
            }
            if (word.rfind("fail=", 0) == 0) {
                Failure failure;
                const std::size_t colon = word.find(':');
                // The form is step, colon, hexadecimal code, then an optional count. In
                // "fail=environment_call:80070005@2" the code stops at "@", which is no hex digit,
                // and "@2" sets first and last to 2, so only the second call fails. "*2" sets only
                // last, so no call after the second one fails.
                failure.step = word.substr(5, colon - 5);
                std::size_t used = 0;
                failure.result = HRESULT(std::stoul(word.substr(colon + 1), &used, 16));
                const std::string count = word.substr(colon + 1 + used);
                if (!count.empty() && count[0] == '*') failure.last = std::stoi(count.substr(1));
                if (!count.empty() && count[0] == '@') failure.first = failure.last = std::stoi(count.substr(1));
                s.failures.push_back(failure);
            }
            start = end + 1;
        }
        return s;
    }();
    return parsed;
}

HRESULT scripted_failure(const char* step) {
    // The counting is a pass of its own because the loop below returns at its first match. Two
    // entries for one step, say "@1" and "@3", thus both see the third call as number 3.
    for (Failure& failure : script().failures) {
        if (failure.step == step) ++failure.reached;
    }
    for (const Failure& failure : script().failures) {
        if (failure.step != step) continue;
        // The range includes both ends, and a last of 0 means it has no end. With first and last
        // both 2, calls 1 and 3 pass and call 2 fails.
        if (failure.reached < failure.first || (failure.last != 0 && failure.reached > failure.last)) continue;
        // The system's own text for it, for the test to build the exact report.
        wchar_t text[1024] = {};
        const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                            DWORD(failure.result), 0, text, 1024, nullptr);
        // System messages end in a line break, which would split the record's line, so the end is
        // trimmed. A code the system has no text for gives an empty message.
        std::wstring_view message(text, length);
        while (!message.empty() && iswspace(message.back())) message.remove_suffix(1);
        record("failing " + std::string(step) + " with " + hex(failure.result) + " system text: " + utf8(message));
        return failure.result;
    }
    return S_OK;
}

// ---- objects

namespace {

// Nothing takes an object out of this list, so the counts can still be read when the process ends.
std::vector<Object*>& objects() {
    static std::vector<Object*> all;
    return all;
}

}  // namespace

void adopt(Object* object, const Slot* vtbl, const char* kind, std::vector<const GUID*> iids) {
    object->face.vtbl = vtbl;
    object->kind = kind;
    object->refs = 1;
    object->own = 1;
    object->iids = std::move(iids);
    objects().push_back(object);
}

// The same pointer goes out for whichever offered interface is asked for, so one slot table has to
// serve them all. Success adds a reference that the caller must release; a null out is refused
// before anything is counted.
HRESULT query(Object* object, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    bool offered = IsEqualGUID(iid, IID_IUnknown);
    for (const GUID* one : object->iids) offered = offered || IsEqualGUID(iid, *one);
    if (!offered) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ++object->refs;
    *out = object;
    return S_OK;
}

ULONG add_ref(Object* object) { return ULONG(++object->refs); }

ULONG release(Object* object) {
    // A release too many is recorded and the count stays at 0. Reaching 0 frees nothing here, so
    // the object's kind can still be read for the message.
    if (object->refs <= 0) {
        record(std::string("check FAILED: release of ") + object->kind + " without a reference");
        return 0;
    }
    return ULONG(--object->refs);
}

// Both counts fall together, so the program's share does not change: refs 2 and own 1 become 1 and
// 0, still one reference outstanding.
void drop_own(Object* object) {
    --object->own;
    release(object);
}

std::string outstanding_references() {
    std::string text;
    int total = 0;
    for (Object* object : objects()) {
        const LONG left = object->refs - object->own;
        if (left == 0) continue;
        total += left;
        text += std::string(" ") + object->kind + "=" + std::to_string(left);
    }
    return std::to_string(total) + text;
}

namespace {

// Plain functions that take the object as first argument are called just like COM methods, so they
// can stand in a slot table.
HRESULT STDMETHODCALLTYPE query_slot(Object* self, REFIID iid, void** out) { return query(self, iid, out); }
ULONG STDMETHODCALLTYPE add_ref_slot(Object* self) { return add_ref(self); }
ULONG STDMETHODCALLTYPE release_slot(Object* self) { return release(self); }

// One function exists per index, because a called slot is not told its own number; the template
// argument supplies it for the record.
template <int Index>
HRESULT STDMETHODCALLTYPE unexpected_slot(Object* self) {
    record(std::string("check FAILED: unexpected call of slot ") + std::to_string(Index) + " of " + self->kind);
    return E_NOTIMPL;
}

// The upper limit for slot_table's count, which copies its defaults from an array of this size.
constexpr int most_slots = 128;

template <int... Index>
constexpr std::array<Slot, most_slots> unexpected_slots(std::integer_sequence<int, Index...>) {
    return {reinterpret_cast<Slot>(&unexpected_slot<Index>)...};
}

}  // namespace

// The order of filling matters: first the recording defaults, then the three IUnknown slots, then
// the given ones, which may replace any before them. count must be from 3 to 128 and each index
// below it. Objects keep a bare pointer to the table, which is not freed here.
const Slot* slot_table(int count, std::initializer_list<std::pair<int, Slot>> used) {
    static const std::array<Slot, most_slots> unexpected = unexpected_slots(std::make_integer_sequence<int, most_slots>());
    auto* table = new Slot[count];
    for (int i = 0; i < count; ++i) table[i] = unexpected[i];
    table[0] = reinterpret_cast<Slot>(&query_slot);
    table[1] = reinterpret_cast<Slot>(&add_ref_slot);
    table[2] = reinterpret_cast<Slot>(&release_slot);
    for (const auto& [index, slot] : used) table[index] = slot;
    return table;
}

ULONG program_release(void* object) {
    using Function = ULONG(STDMETHODCALLTYPE*)(void*);
    return reinterpret_cast<Function>(static_cast<Interface*>(object)->vtbl[2])(object);
}

void* keep_handler(void* handler, const GUID& iid, const std::string& name) {
    void* answered = nullptr;
    const HRESULT is_handler = call_slot(handler, 0, static_cast<REFIID>(iid), &answered);
    check(SUCCEEDED(is_handler) && answered == handler,
          "the " + name + " handler answers QueryInterface for its interface");
    if (FAILED(is_handler)) call_slot(handler, 1);  // AddRef: kept all the same
    return handler;
}

// ---- message window

namespace {

constexpr UINT step_message = WM_APP + 0x2a;
// Waiting steps, first in, first out; post_step posts one message for each.
std::deque<std::function<void()>> steps;
HWND step_window = nullptr;

LRESULT CALLBACK step_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != step_message) return DefWindowProcW(window, message, wparam, lparam);
    if (steps.empty()) return 0;
    // The step leaves the queue before it runs. It may post more steps or run a message loop that
    // comes back into this procedure, which would otherwise find the same step at the front and
    // run it again.
    std::function<void()> step = std::move(steps.front());
    steps.pop_front();
    step();
    return 0;
}

}  // namespace

void post_step(std::function<void()> step) {
    // The window is made at the first call and belongs to that thread, so the steps run there,
    // once it dispatches messages and never inside post_step itself. HWND_MESSAGE gives a window
    // that is never shown.
    if (step_window == nullptr) {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = step_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"tarnix_standin_runtime";
        RegisterClassW(&window_class);
        step_window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      window_class.hInstance, nullptr);
    }
    steps.push_back(std::move(step));
    PostMessageW(step_window, step_message, 0, 0);
}

Browser& browser() {
    // One for the whole process, made at first use, so callers share its state.
    static Browser the;
    return the;
}

}  // namespace standin

using namespace standin;

namespace {

// Small blocks of every size up to 512 bytes from the C runtime's heap, which
// the program shares, filled with a byte no pointer starts with.
std::vector<void*> overwrite_freed_memory() {
    std::vector<void*> blocks;
    // 64 sizes with 8 blocks each, up to 512 blocks. None is freed in here, since the heap could
    // then hand out the same memory again; the caller frees them all.
    for (std::size_t size = 8; size <= 512; size += 8) {
        for (int i = 0; i < 8; ++i) {
            void* block = std::malloc(size);
            if (block == nullptr) continue;
            std::memset(block, 0xA5, size);
            blocks.push_back(block);
        }
    }
    return blocks;
}

// The profile, as the runtime keeps it: the folder given, else the
// executable's full path with ".WebView2"; the environment fails where it
// cannot be made or written.
HRESULT make_user_data_folder(PCWSTR given) {
    std::wstring folder = given == nullptr ? std::wstring() : std::wstring(given);
    if (folder.empty()) {
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        folder = std::wstring(program) + L".WebView2";
    }
    DWORD error = ERROR_SUCCESS;
    // An existing folder counts as success. Only the last part of the path is created, so a
    // missing parent is an error.
    if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) error = GetLastError();
    if (error == ERROR_SUCCESS) {
        // Creating a file shows that the folder can be written, which an already existing folder
        // does not prove. It also fails when the path names a plain file.
        HANDLE file = CreateFileW((folder + L"\\Local State").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) error = GetLastError();
        else CloseHandle(file);
    }
    if (error == ERROR_SUCCESS) return S_OK;
    record("user data folder refused: \"" + utf8(folder) + "\" " + hex(HRESULT_FROM_WIN32(error)));
    return HRESULT_FROM_WIN32(error);
}

}  // namespace

// The runtime client's entry point, as the loader calls it.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options, void* handler) {
    record("CreateWebViewEnvironmentWithOptionsInternal check_running_instance=" +
           std::to_string(int(check_running_instance)) + " runtime_type=" + std::to_string(runtime_type) +
           " user_data_folder=" + (user_data_folder == nullptr ? "null" : "\"" + utf8(user_data_folder) + "\""));
    // Which runtime the loader step chose, once per process.
    static bool named = false;
    if (!named) {
        named = true;
        HMODULE self = nullptr;
        // The address of a function in this DLL identifies its own module, where a null name would
        // give the program's. The count stays unchanged, so there is no handle to give back.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&CreateWebViewEnvironmentWithOptionsInternal), &self);
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(self, path, MAX_PATH);
        record("runtime client " + utf8(path));
    }
    // A failure scripted for this step is the call's own return value: the handler is not touched
    // and no completion follows.
    if (const HRESULT failed = scripted_failure("environment_call"); FAILED(failed)) return failed;
    // Only kept for now: a refused folder reaches the program through the completion, while this
    // call still returns S_OK.
    const HRESULT profile = make_user_data_folder(user_data_folder);

    // The options, through their own interface.
    void* own_options = nullptr;
    // Null options become E_POINTER, which fails the check below and skips the reading, but the
    // call goes on.
    const HRESULT got = options == nullptr ? E_POINTER : options->QueryInterface(iid_environment_options, &own_options);
    check(SUCCEEDED(got), "the options answer QueryInterface for ICoreWebView2EnvironmentOptions");
    if (SUCCEEDED(got)) {
        const char* names[] = {"AdditionalBrowserArguments", "Language", "TargetCompatibleBrowserVersion"};
        for (int i = 0; i < 3; ++i) {
            LPWSTR value = nullptr;
            // Slots 0 to 2 are IUnknown's, and each property has a getter followed by a setter, so
            // the three getters are at 3, 5 and 7 and the next one at 9.
            const HRESULT read = call_slot(own_options, 3 + 2 * i, &value);
            record(std::string("options.") + names[i] + " " + hex(read) + " \"" +
                   (value == nullptr ? std::string("(null)") : utf8(value)) + "\"");
            if (i == 1) {
                // The user's UI language, as the system names it.
                wchar_t user[32] = {};
                LCIDToLocaleName(GetUserDefaultUILanguage(), user, 32, LOCALE_ALLOW_NEUTRAL_NAMES);
                // The test of user[0] keeps two empty strings from passing as equal when the
                // system gives no name.
                check(value != nullptr && std::wstring_view(value) == user && user[0] != 0,
                      "the language is the user's UI language \"" + utf8(user) + "\"");
            }
            // The getter hands the string over, so it is freed here; null is allowed.
            CoTaskMemFree(value);
        }
        // 2 is neither TRUE nor FALSE, so a getter that succeeds without writing shows up in the
        // record.
        BOOL allow = 2;
        const HRESULT read = call_slot(own_options, 9, &allow);
        record("options.AllowSingleSignOnUsingOSPrimaryAccount " + hex(read) + " " + std::to_string(allow));
        program_release(own_options);
    }

    void* completed = keep_handler(handler, iid_environment_completed_handler, "environment completion");
    // The completion runs from the message loop, after this call has returned. The lambda holds
    // the handler's reference and the folder's result by value.
    post_step([completed, profile] {
        HRESULT failed = scripted_failure("environment_completion");
        // A scripted failure goes before the folder's own error, which counts only when the script
        // lets this step pass.
        if (SUCCEEDED(failed)) failed = profile;
        Object* environment = FAILED(failed) ? nullptr : make_environment();
        record("environment completion " + hex(failed));
        // The loader calls again from inside a failed completion: memory the
        // program has freed by now is handed out and overwritten first, so
        // that options freed too early crash the retry instead of still
        // reading as they were.
        std::vector<void*> reused;
        if (FAILED(failed)) reused = overwrite_freed_memory();
        call_slot(completed, 3, failed, static_cast<void*>(environment));
        // Freed only after Invoke has returned, because a retry inside it must still find the old
        // memory occupied.
        for (void* block : reused) std::free(block);
        program_release(completed);
        if (environment != nullptr) drop_own(environment);
    });
    return S_OK;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // The C runtime calls this before it destroys the DLL's static objects, so the object list is
    // still there to be counted. By now the program has had its last chance to release.
    if (reason == DLL_PROCESS_DETACH) record("outstanding references " + outstanding_references());
    return TRUE;
}
