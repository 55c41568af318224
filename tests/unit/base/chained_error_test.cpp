/*
 * Checks the order of the links in a ChainedError, from the outermost context to the innermost
 * cause, for errors made from platform messages and for wrapped ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/chained_error.h"

namespace {

TEST(ChainedError, WaysOfCreationOrderLinks) {
    // The context comes before the platform's message, and wrap_error then puts its own text in
    // front of both, giving three links.
    ChainedError platform = error_from_platform("connect to inspector at h:1", "Connection refused (os error 111)");
    ChainedError wrapped = wrap_error(std::move(platform), "failed to read inspector targets from http://h:1/json");
    EXPECT_EQ(wrapped.links, (std::vector<std::string>{"failed to read inspector targets from http://h:1/json",
                                                       "connect to inspector at h:1",
                                                       "Connection refused (os error 111)"}));
    // An empty context adds no link, not an empty one.
    ChainedError no_context = error_from_platform("", "Resource temporarily unavailable (os error 11)");
    EXPECT_EQ(no_context.links, (std::vector<std::string>{"Resource temporarily unavailable (os error 11)"}));
    // Further causes follow the message.
    ChainedError io = error_from_platform("", "IO error: gone", {"gone (os error 5)"});
    EXPECT_EQ(io.links, (std::vector<std::string>{"IO error: gone", "gone (os error 5)"}));
    // The test environment switches capture off (TARNIX_ERROR_BACKTRACE=0).
    EXPECT_EQ(error_from_message("m").backtrace, nullptr);
}

}  // namespace
