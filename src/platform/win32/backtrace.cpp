#include "base/backtrace.h"

#include <windows.h>
#include <dbghelp.h>

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The inline-frame functions arrived with dbghelp 6.2 (Windows 8) and are
// missing from some SDK headers and Wine versions: all optional.
using SymAddrIncludeInlineTraceFunction = DWORD(WINAPI*)(HANDLE process, DWORD64 address);
using SymQueryInlineTraceFunction = BOOL(WINAPI*)(HANDLE process, DWORD64 start_address, DWORD start_context,
                                                  DWORD64 start_return_address, DWORD64 current_address,
                                                  LPDWORD current_context, LPDWORD current_frame_index);
using SymFromInlineContextFunction = BOOL(WINAPI*)(HANDLE process, DWORD64 address, ULONG inline_context,
                                                   PDWORD64 displacement, PSYMBOL_INFO symbol);
using SymGetLineFromInlineContextFunction = BOOL(WINAPI*)(HANDLE process, DWORD64 address, ULONG inline_context,
                                                          DWORD64 module_base, PDWORD displacement,
                                                          PIMAGEHLP_LINE64 line);

// dbghelp is loaded only when a report shows a backtrace, so that capturing
// (and the program's normal start) never pays for it.
struct Dbghelp {
    HMODULE module = nullptr;
    decltype(&SymSetOptions) set_options = nullptr;
    decltype(&SymInitialize) initialize = nullptr;
    decltype(&SymCleanup) cleanup = nullptr;
    decltype(&SymFromAddr) from_address = nullptr;
    decltype(&SymGetLineFromAddr64) line_from_address = nullptr;
    SymAddrIncludeInlineTraceFunction inline_count = nullptr;
    SymQueryInlineTraceFunction query_inline = nullptr;
    SymFromInlineContextFunction from_inline = nullptr;
    SymGetLineFromInlineContextFunction line_from_inline = nullptr;
};

template <class Function>
void look_up(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

std::optional<Dbghelp> load_dbghelp() {
    Dbghelp dbghelp;
    dbghelp.module = LoadLibraryW(L"dbghelp.dll");
    if (dbghelp.module == nullptr) return std::nullopt;
    look_up(dbghelp.module, "SymSetOptions", dbghelp.set_options);
    look_up(dbghelp.module, "SymInitialize", dbghelp.initialize);
    look_up(dbghelp.module, "SymCleanup", dbghelp.cleanup);
    look_up(dbghelp.module, "SymFromAddr", dbghelp.from_address);
    look_up(dbghelp.module, "SymGetLineFromAddr64", dbghelp.line_from_address);
    look_up(dbghelp.module, "SymAddrIncludeInlineTrace", dbghelp.inline_count);
    look_up(dbghelp.module, "SymQueryInlineTrace", dbghelp.query_inline);
    look_up(dbghelp.module, "SymFromInlineContext", dbghelp.from_inline);
    look_up(dbghelp.module, "SymGetLineFromInlineContext", dbghelp.line_from_inline);
    if (!dbghelp.set_options || !dbghelp.initialize || !dbghelp.cleanup || !dbghelp.from_address ||
        !dbghelp.line_from_address) {
        FreeLibrary(dbghelp.module);
        return std::nullopt;
    }
    return dbghelp;
}

// One name resolved for a frame, with its source position when known.
struct FrameSymbol {
    std::string name;  // "<unknown>" when unresolved
    std::string file;  // empty when unknown
    unsigned line = 0;
};

// SYMBOL_INFO ends in a name array of one; the name goes in the space after it.
struct SymbolBuffer {
    static constexpr ULONG name_capacity = 1024;
    alignas(SYMBOL_INFO) char bytes[sizeof(SYMBOL_INFO) + name_capacity];

    SYMBOL_INFO* reset() {
        std::memset(bytes, 0, sizeof bytes);
        auto* info = reinterpret_cast<SYMBOL_INFO*>(bytes);
        info->SizeOfStruct = sizeof(SYMBOL_INFO);
        info->MaxNameLen = name_capacity;
        return info;
    }
};

// dbghelp under MinGW's DWARF gives the linker's names; show them as C++.
std::string readable_name(const char* name, ULONG length) {
    std::string raw(name, strnlen(name, length));
    if (raw.rfind("_Z", 0) != 0) return raw;
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw.c_str(), nullptr, nullptr, &status);
    if (status != 0 || demangled == nullptr) return raw;
    std::string result(demangled);
    std::free(demangled);
    return result;
}

void set_line(FrameSymbol& symbol, const IMAGEHLP_LINE64& line) {
    if (line.FileName == nullptr) return;
    symbol.file = line.FileName;
    symbol.line = line.LineNumber;
}

// Innermost first: the inlined functions at the address, then the function
// that holds them.
std::vector<FrameSymbol> symbols_of(const Dbghelp& dbghelp, HANDLE process, DWORD64 address) {
    std::vector<FrameSymbol> symbols;
    SymbolBuffer buffer;

    DWORD inlined = 0;
    DWORD context = 0;
    DWORD frame_index = 0;
    if (dbghelp.inline_count && dbghelp.query_inline && dbghelp.from_inline && dbghelp.line_from_inline) {
        inlined = dbghelp.inline_count(process, address);
        if (inlined > 0 && !dbghelp.query_inline(process, address, 0, address, address, &context, &frame_index)) {
            inlined = 0;
        }
    }
    for (DWORD i = 0; i < inlined; ++i, ++context) {
        FrameSymbol symbol{"<unknown>", "", 0};
        DWORD64 displacement = 0;
        SYMBOL_INFO* info = buffer.reset();
        if (dbghelp.from_inline(process, address, context, &displacement, info)) {
            symbol.name = readable_name(info->Name, info->NameLen);
        }
        IMAGEHLP_LINE64 line{};
        line.SizeOfStruct = sizeof line;
        DWORD line_displacement = 0;
        if (dbghelp.line_from_inline(process, address, context, 0, &line_displacement, &line)) {
            set_line(symbol, line);
        }
        symbols.push_back(std::move(symbol));
    }

    FrameSymbol outer{"<unknown>", "", 0};
    DWORD64 displacement = 0;
    SYMBOL_INFO* info = buffer.reset();
    if (dbghelp.from_address(process, address, &displacement, info)) {
        outer.name = readable_name(info->Name, info->NameLen);
    }
    IMAGEHLP_LINE64 line{};
    line.SizeOfStruct = sizeof line;
    DWORD line_displacement = 0;
    if (dbghelp.line_from_address(process, address, &line_displacement, &line)) set_line(outer, line);
    symbols.push_back(std::move(outer));
    return symbols;
}

void append_index(std::string& out, std::size_t index) {
    const std::string digits = std::to_string(index);
    if (digits.size() < 4) out.append(4 - digits.size(), ' ');
    out += digits;
    out += ": ";
}

}  // namespace

Backtrace capture_backtrace(int skip) {
    // Windows XP refused requests of 63 frames or more in one call; take them
    // in batches until the stack runs out.
    constexpr DWORD batch = 62;
    constexpr std::size_t most_frames = 256;
    Backtrace backtrace;
    DWORD skipped = 1 + static_cast<DWORD>(skip > 0 ? skip : 0);  // this function, then the callers asked for
    while (backtrace.frames.size() < most_frames) {
        void* addresses[batch];
        const WORD captured = RtlCaptureStackBackTrace(skipped, batch, addresses, nullptr);
        for (WORD i = 0; i < captured; ++i) {
            // A zero return address is the end of the chain; Wine goes on
            // past it into words that are no frames.
            if (addresses[i] == nullptr) return backtrace;
            backtrace.frames.push_back(reinterpret_cast<std::uintptr_t>(addresses[i]));
        }
        if (captured < batch) break;
        skipped += captured;
    }
    return backtrace;
}

std::string render_backtrace(const Backtrace& backtrace) {
    std::optional<Dbghelp> dbghelp = load_dbghelp();
    HANDLE process = GetCurrentProcess();
    bool initialized = false;
    if (dbghelp) {
        dbghelp->set_options(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES | SYMOPT_FAIL_CRITICAL_ERRORS |
                             SYMOPT_NO_PROMPTS);
        initialized = dbghelp->initialize(process, nullptr, TRUE) != FALSE;
    }

    std::string out;
    std::size_t index = 0;
    for (std::uintptr_t frame : backtrace.frames) {
        if (frame == 0) continue;
        // A return address points after its call, maybe into the next line or
        // function; one byte back lies inside the call.
        const DWORD64 address = static_cast<DWORD64>(frame) - 1;
        std::vector<FrameSymbol> symbols;
        if (initialized) {
            symbols = symbols_of(*dbghelp, process, address);
        } else {
            symbols.push_back({"<unknown>", "", 0});
        }

        append_index(out, index++);
        bool first = true;
        for (const FrameSymbol& symbol : symbols) {
            if (!first) out.append(6, ' ');
            first = false;
            out += symbol.name;
            out += '\n';
            if (!symbol.file.empty()) {
                out.append(13, ' ');
                out += "at ";
                out += symbol.file;
                out += ':';
                out += std::to_string(symbol.line);
                out += '\n';
            }
        }
    }

    if (initialized) dbghelp->cleanup(process);
    if (dbghelp) FreeLibrary(dbghelp->module);
    return out;
}
