/*
 * Checks the text of the internal failure notice, and that internal_failure both writes it to
 * stderr and throws InternalFailure. The first test builds the notice from given values, the
 * second goes through the real call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <regex>
#include <string>

#include "base/internal_failure.h"

namespace {

TEST(InternalFailure, NoticeNamesThreadLocationAndExpectation) {
    // The expected text is built from this same object, so moving the line in the file does not
    // break the test.
    SourceLocation here = SourceLocation::current();
    std::string notice = internal_failure_notice("main", 4242, "static 404 response is valid", here);
    std::string expected_start = "\nthread 'main' (4242) failed at " + std::string(here.file) + ":" +
                                 std::to_string(here.line) + ":" + std::to_string(here.column) +
                                 ":\nstatic 404 response is valid\n";
    EXPECT_EQ(notice, expected_start);
}

TEST(InternalFailure, WritesNoticeAndUnwinds) {
    // Capture has to begin before the call, and it ends only after the exception is caught, so the
    // whole notice is in the string.
    testing::internal::CaptureStderr();
    bool caught = false;
    try {
        internal_failure("the table is sorted");
    } catch (const InternalFailure&) {
        caught = true;
    }
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(caught);
    // Thread, its id, this file, the expectation and the hint line, in that order.
    EXPECT_TRUE(std::regex_search(written, std::regex("^\nthread 'main' \\([0-9]+\\) failed at .*internal_failure_test\\.cpp:"
                                                      "[0-9]+:[0-9]+:\nthe table is sorted\nnote: run with `TARNIX_BACKTRACE=1` "
                                                      "environment variable to display a backtrace\n$")))
        << written;
}

}  // namespace
