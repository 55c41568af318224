/*
 * Hands texts to a detached thread that alone waits on standard output once it has started.
 * Callers append to a queue and trim it under one lock; the thread takes the oldest text and
 * writes it with the lock released. The wait at the end of the process uses the same condition
 * variable, so every change is announced to all waiters.
 */
#include "base/background_stdout.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/console.h"
#include "base/thread.h"

namespace {

constexpr std::size_t pending_limit = 64 * 1024;

struct Writer {
    std::mutex lock;
    std::condition_variable changed;
    PendingTexts pending;
    bool started = false;
    bool writing = false;  // a text taken from `pending` is being written
};

// Never destroyed: the writer may be inside a write when the process ends.
Writer& the_writer() {
    static Writer* writer = new Writer;
    return *writer;
}

[[noreturn]] void write_for_ever(Writer& writer) {
    set_current_thread_name("stdout");
    std::unique_lock<std::mutex> held(writer.lock);
    for (;;) {
        writer.changed.wait(held, [&] { return !writer.pending.texts.empty(); });
        std::string text = std::move(writer.pending.texts.front());
        writer.pending.texts.pop_front();
        writer.pending.bytes -= text.size();
        // The text has left the queue, so only this flag tells finish_background_stdout that a
        // write is still under way.
        writer.writing = true;
        held.unlock();
        write_stdout(text);
        held.lock();
        writer.writing = false;
        writer.changed.notify_all();
    }
}

}  // namespace

void add_pending_text(PendingTexts& pending, std::string text, std::size_t limit) {
    pending.bytes += text.size();
    pending.texts.push_back(std::move(text));
    // With a limit of 64 KiB, adding 30 KiB to a waiting 40 KiB drops the 40; a lone 100 KiB text
    // stays.
    while (pending.bytes > limit && pending.texts.size() > 1) {
        pending.bytes -= pending.texts.front().size();
        pending.texts.pop_front();
    }
}

void write_stdout_in_background(std::string text) {
    Writer& writer = the_writer();
    std::unique_lock<std::mutex> held(writer.lock);
    if (!writer.started) {
        try {
            std::thread([&writer] { write_for_ever(writer); }).detach();
            // Set only once the thread exists, so that after a failed start the next call tries
            // again.
            writer.started = true;
        } catch (const std::system_error&) {
            // No thread to be had: the text is written here, as it would have been.
            held.unlock();
            write_stdout(text);
            return;
        }
    }
    add_pending_text(writer.pending, std::move(text), pending_limit);
    writer.changed.notify_all();
}

void finish_background_stdout(std::chrono::milliseconds limit) {
    Writer& writer = the_writer();
    std::unique_lock<std::mutex> held(writer.lock);
    writer.changed.wait_for(held, limit, [&] { return writer.pending.texts.empty() && !writer.writing; });
}
