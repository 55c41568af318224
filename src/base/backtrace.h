// Call-stack capture (cheap: return addresses only) and rendering (symbols
// resolved only then). One implementation per platform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Backtrace {
    std::vector<std::uintptr_t> frames;  // return addresses, innermost first
};

// Captures the caller's stack, leaving out `skip` innermost frames of its callers.
Backtrace capture_backtrace(int skip);

// One entry per frame: "%4u: name\n", inlined names indented by six spaces,
// "             at file:line[:column]\n" when the source position is known.
std::string render_backtrace(const Backtrace& backtrace);
