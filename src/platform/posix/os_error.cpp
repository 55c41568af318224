#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

std::string os_error_text(std::int64_t code) {
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not be in `buffer`.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    return std::string(text) + " (os error " + std::to_string(code) + ")";
}

std::int64_t last_socket_error() { return errno; }
