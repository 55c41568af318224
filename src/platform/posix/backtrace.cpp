// Capture: glibc's backtrace() (return addresses only, cheap). Rendering: GCC's
// libbacktrace reads the executable's DWARF for names, inlined frames and lines.
#include "base/backtrace.h"

#include <backtrace.h>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>

namespace {

std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

struct FrameLines {
    std::string text;
    int names = 0;  // names written for the current frame
    int index = 0;
};

void append_name(FrameLines& out, const char* name) {
    if (out.names == 0) {
        char label[32];
        std::snprintf(label, sizeof label, "%4d: ", out.index);
        out.text += label;
    } else {
        out.text += "      ";
    }
    out.text += name ? demangle(name) : std::string("<unknown>");
    out.text += "\n";
    ++out.names;
}

void append_location(FrameLines& out, const char* file, int line) {
    out.text += "             at ";
    out.text += file;
    out.text += ":" + std::to_string(line) + "\n";
}

void ignore_error(void*, const char*, int) {}

struct PcInfoCall {
    FrameLines* out;
    backtrace_state* state;
    std::uintptr_t pc;
};

void on_symbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
    append_name(*static_cast<FrameLines*>(data), symbol);
}

// libbacktrace calls this for each inlined function first, then the caller.
int on_pc_info(void* data, std::uintptr_t, const char* file, int line, const char* function) {
    auto* call = static_cast<PcInfoCall*>(data);
    if (!function) {
        // No debug information for this frame: fall back to the symbol table.
        backtrace_syminfo(call->state, call->pc, on_symbol, ignore_error, call->out);
        return 0;
    }
    append_name(*call->out, function);
    if (file) append_location(*call->out, file, line);
    return 0;
}

}  // namespace

Backtrace capture_backtrace(int skip) {
    void* frames[128];
    int count = ::backtrace(frames, 128);
    Backtrace trace;
    // Frame 0 is this function itself.
    for (int i = 1 + skip; i < count; ++i) {
        trace.frames.push_back(reinterpret_cast<std::uintptr_t>(frames[i]));
    }
    return trace;
}

std::string render_backtrace(const Backtrace& backtrace) {
    // Created on first use only: it reads debug information lazily.
    static backtrace_state* state = backtrace_create_state(nullptr, 0, ignore_error, nullptr);
    FrameLines out;
    for (std::uintptr_t address : backtrace.frames) {
        if (address == 0) continue;
        out.names = 0;
        // A return address points after the call; look up the call itself.
        std::uintptr_t pc = address - 1;
        if (state) {
            PcInfoCall call{&out, state, pc};
            backtrace_pcinfo(state, pc, on_pc_info, ignore_error, &call);
        }
        if (out.names == 0) append_name(out, nullptr);
        ++out.index;
    }
    return out.text;
}
