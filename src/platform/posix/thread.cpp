#include "base/thread.h"

#include <pthread.h>
#include <unistd.h>

void set_current_thread_name(const char* name) {
    if (gettid() == getpid()) return;  // renaming the main thread renames the process
    pthread_setname_np(pthread_self(), name);
}

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(gettid()); }
