// The page scripts embedded at build time.
#include <gtest/gtest.h>

#include <string>

#include "window/host_bridge/page_scripts.h"

namespace {

TEST(PageScripts, EmbeddedAndCallable) {
    EXPECT_NE(std::string(host_bridge_js).find("tarnix_host"), std::string::npos);
    const std::string call = reattach_target_call("devtools://localhost/js_app.html?ws=h:1/\"t\"");
    EXPECT_EQ(call.rfind("(async (address) => {", 0), 0u);
    EXPECT_NE(call.find("reattachMainTarget"), std::string::npos);
    EXPECT_NE(call.find(R"(})("devtools://localhost/js_app.html?ws=h:1/\"t\""))"), std::string::npos);
}

}  // namespace
