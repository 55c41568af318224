/*
 * Checks that console output reaches a redirected standard handle byte for byte, and that an
 * absent handle is tolerated. The fixture saves the process's handles and makes a pipe; a test
 * points a handle at the write end, writes, then drains the pipe and compares.
 */
#include "base/console.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Standard output and error pointed at a pipe for the length of a test.
class Win32Console : public testing::Test {
protected:
    void SetUp() override {
        saved_output = GetStdHandle(STD_OUTPUT_HANDLE);
        saved_error = GetStdHandle(STD_ERROR_HANDLE);
        // The writes happen before anything reads, on the same thread, so the pipe's buffer must
        // hold a whole test's output or the write would block.
        ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 1 << 16));
    }

    void TearDown() override {
        SetStdHandle(STD_OUTPUT_HANDLE, saved_output);
        SetStdHandle(STD_ERROR_HANDLE, saved_error);
        if (write_end) CloseHandle(write_end);
        CloseHandle(read_end);
    }

    // Closing the write end first lets ReadFile fail once the pipe is empty instead of waiting for
    // more. The null then keeps TearDown from closing the handle a second time.
    std::string drain() {
        CloseHandle(write_end);
        write_end = nullptr;
        std::string bytes;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
        return bytes;
    }

    HANDLE saved_output = nullptr;
    HANDLE saved_error = nullptr;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
};

TEST_F(Win32Console, PipeGetsTheBytesUnchanged) {
    struct Case {
        const char* name;
        DWORD which;
        void (*write)(std::string_view);
    };
    const Case cases[] = {{"stdout", STD_OUTPUT_HANDLE, write_stdout}, {"stderr", STD_ERROR_HANDLE, write_stderr}};
    // No code-page conversion and no "\n" to "\r\n"; even bytes that are not
    // UTF-8 go through as they are.
    const std::string text = "tarnix_inspector: target \xE2\x80\x94 ws://127.0.0.1:9229/x\n\xFF\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // drain() used up the previous pipe, so each case restores the handles and starts with a
        // new one.
        TearDown();
        SetUp();
        SetStdHandle(c.which, write_end);
        c.write(text);
        c.write("");
        EXPECT_EQ(drain(), text);
    }
}

TEST_F(Win32Console, MissingHandleIsIgnored) {
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    SetStdHandle(STD_ERROR_HANDLE, INVALID_HANDLE_VALUE);
    write_stdout("nowhere\n");
    write_stderr("nowhere\n");
    SetStdHandle(STD_ERROR_HANDLE, write_end);
    write_stderr("after\n");
    EXPECT_EQ(drain(), "after\n");
}

}  // namespace
