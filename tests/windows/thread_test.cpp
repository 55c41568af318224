/*
 * Runs code on worker threads to check that a thread name given as UTF-8 reads back from Windows
 * as UTF-16, and that two live threads have different nonzero ids.
 */
#include "base/thread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

namespace {

using GetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE thread, PWSTR* description);

// The name is visible through GetThreadDescription where the system has it.
TEST(Win32Thread, NameIsSetAsUtf16) {
    // Looked up at run time, so the test program still loads where kernel32 lacks the function.
    auto get_description = reinterpret_cast<GetThreadDescriptionFunction>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (get_description == nullptr) GTEST_SKIP() << "no GetThreadDescription on this system";

    std::wstring seen;
    std::thread worker([&] {
        // C3 B6 is one character in UTF-8, so the seven bytes must become six UTF-16 units.
        set_current_thread_name("w\xC3\xB6rker");
        PWSTR description = nullptr;
        if (SUCCEEDED(get_description(GetCurrentThread(), &description)) && description) {
            seen = description;
            LocalFree(description);
        }
    });
    // Joining first makes the worker's write to seen visible here.
    worker.join();
    EXPECT_TRUE(seen == L"w\u00f6rker");
}

TEST(Win32Thread, IdIsThisThreads) {
    std::uint64_t main_id = current_thread_id();
    std::uint64_t worker_id = 0;
    std::thread worker([&] { worker_id = current_thread_id(); });
    worker.join();
    EXPECT_NE(main_id, 0u);
    EXPECT_NE(worker_id, 0u);
    EXPECT_NE(main_id, worker_id);
}

}  // namespace
