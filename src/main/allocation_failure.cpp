// Memory exhaustion ends the process at once with a one-line message, without
// a report: nothing useful can be allocated any more.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/console.h"

namespace {

[[noreturn]] void allocation_failed(std::size_t size) {
    char message[64];
    int length = std::snprintf(message, sizeof message, "memory allocation of %zu bytes failed\n", size);
    write_stderr(std::string_view(message, static_cast<std::size_t>(length)));
    std::abort();
}

void* allocate(std::size_t size) {
    if (size == 0) size = 1;
    void* block = std::malloc(size);
    if (!block) allocation_failed(size);
    return block;
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment) {
    std::size_t align = static_cast<std::size_t>(alignment);
    std::size_t rounded = (size + align - 1) / align * align;
    if (rounded == 0) rounded = align;
#ifdef _WIN32
    void* block = _aligned_malloc(rounded, align);
#else
    void* block = std::aligned_alloc(align, rounded);
#endif
    if (!block) allocation_failed(size);
    return block;
}

void release_aligned(void* block) {
#ifdef _WIN32
    _aligned_free(block);
#else
    std::free(block);
#endif
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocate_aligned(size, alignment); }
void operator delete(void* block, std::align_val_t) noexcept { release_aligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release_aligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release_aligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release_aligned(block); }
