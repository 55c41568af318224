// The writer of the information lines against a standard output that blocks:
// a pipe nobody reads. Handing texts over never waits for it, and once the
// pipe is read again what comes out is whole texts in order, ending with the
// latest one handed over.
#include "base/background_stdout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace {

// Standard output pointed at a pipe for the length of the test.
struct PipedStdout {
#ifdef _WIN32
    HANDLE read_end = nullptr, write_end = nullptr, saved = nullptr;
    PipedStdout() {
        CreatePipe(&read_end, &write_end, nullptr, 4096);
        saved = GetStdHandle(STD_OUTPUT_HANDLE);
        SetStdHandle(STD_OUTPUT_HANDLE, write_end);
    }
    // What is there within 10 s, or nothing.
    std::string read_some() {
        DWORD available = 0;
        for (int tries = 0; tries < 1000 && PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) &&
                            available == 0;
             ++tries) {
            Sleep(10);
        }
        if (available == 0) return {};
        char buffer[4096];
        DWORD got = 0;
        if (!ReadFile(read_end, buffer, sizeof buffer, &got, nullptr)) return {};
        return std::string(buffer, got);
    }
    void restore() {
        SetStdHandle(STD_OUTPUT_HANDLE, saved);
        CloseHandle(write_end);
        CloseHandle(read_end);
    }
#else
    int ends[2] = {-1, -1};
    int saved = -1;
    PipedStdout() {
        if (pipe(ends) != 0) return;
        saved = dup(STDOUT_FILENO);
        dup2(ends[1], STDOUT_FILENO);
    }
    // What is there within 10 s, or nothing.
    std::string read_some() {
        pollfd ready{ends[0], POLLIN, 0};
        if (poll(&ready, 1, 10000) != 1) return {};
        char buffer[4096];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }
    void restore() {
        dup2(saved, STDOUT_FILENO);
        close(saved);
        close(ends[1]);
        close(ends[0]);
    }
#endif
};

// Text number `n`: 5,000 bytes, recognisable by its number at both ends.
std::string text_number(int n) {
    const std::string mark = "<" + std::to_string(n) + ">";
    return mark + std::string(5000 - 2 * mark.size() - 1, 'x') + mark + "\n";
}

TEST(BackgroundStdout, APipeNobodyReadsHoldsNothingUp) {
    constexpr int count = 200;  // a megabyte: many times what the pipe holds
    PipedStdout piped;

    std::mutex lock;
    std::condition_variable changed;
    bool handed_over = false;
    std::thread handing([&] {
        for (int n = 0; n < count; ++n) write_stdout_in_background(text_number(n));
        std::lock_guard<std::mutex> held(lock);
        handed_over = true;
        changed.notify_all();
    });
    {
        std::unique_lock<std::mutex> held(lock);
        EXPECT_TRUE(changed.wait_for(held, std::chrono::seconds(30), [&] { return handed_over; }))
            << "handing the texts over waited for the pipe to be read";
    }

    // Now the pipe is read, up to the end of the latest text.
    const std::string last = text_number(count - 1);
    std::string out;
    while (out.size() < last.size() || out.compare(out.size() - last.size(), last.size(), last) != 0) {
        const std::string more = piped.read_some();
        if (more.empty()) break;
        out += more;
    }
    handing.join();
    finish_background_stdout(std::chrono::seconds(10));
    piped.restore();

    // Whole texts, in order, ending with the latest; the oldest of those that
    // waited were dropped.
    int previous = -1;
    int seen = 0;
    for (std::size_t at = 0; at < out.size(); at += 5000) {
        const std::size_t close = out.find('>', at);
        ASSERT_NE(close, std::string::npos) << "at byte " << at;
        const int n = std::stoi(out.substr(at + 1, close - at - 1));
        ASSERT_LT(n, count);
        ASSERT_EQ(out.substr(at, 5000), text_number(n)) << "text " << n << " is not whole";
        ASSERT_GT(n, previous) << "out of order";
        previous = n;
        ++seen;
    }
    EXPECT_EQ(previous, count - 1) << "the latest text did not come out";
    EXPECT_LT(seen, count) << "every text waited: nothing bounds what waits";
}

}  // namespace
