// The program's own handler of a failed allocation (src/main/), linked into
// this test: it reports the size asked for and stops.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

namespace {

#if GTEST_HAS_DEATH_TEST
TEST(AllocationFailureDeathTest, ReportsSizeAndAborts) {
    // Larger than any address space: malloc refuses it at once.
    volatile std::size_t huge = static_cast<std::size_t>(1) << 62;
    EXPECT_DEATH(
        {
            char* block = new char[huge];
            block[0] = 1;
            delete[] block;
        },
        // A sanitizer may warn first; the message itself ends the output.
        "memory allocation of 4611686018427387904 bytes failed\n$");
}
#endif

}  // namespace
