// The page's messages as the bridge writes them, for the host bridge's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "window/host_bridge/host_message.h"

inline constexpr const char* frontend = "devtools://localhost";

inline std::string message(const std::string& id, const std::string& method, const std::string& args) {
    return "{\"id\":" + id + ",\"method\":\"" + method + "\",\"args\":[" + args + "]}";
}

// The message as the check takes it from the front-end's own page; a test
// failure when it is dropped.
inline HostMessage taken(const std::string& text) {
    auto result = read_host_message(frontend, frontend, text);
    EXPECT_EQ(result.index(), 0u) << text;
    if (result.index() != 0) return {};
    return std::get<0>(std::move(result));
}
