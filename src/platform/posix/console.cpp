#include "base/console.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void write_stdout(std::string_view utf8) { write_all(STDOUT_FILENO, utf8); }
void write_stderr(std::string_view utf8) { write_all(STDERR_FILENO, utf8); }

void keep_running_on_closed_pipes() { std::signal(SIGPIPE, SIG_IGN); }
