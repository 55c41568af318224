/*
 * Checks that address_lines writes control characters in either address as visible escapes, so a
 * line break inside one cannot start another line.
 */
#include <gtest/gtest.h>

#include <string>

#include "launcher/info_lines.h"

namespace {

TEST(InfoLines, AddressLinesStayOneLineEach) {
    std::string lines = address_lines("h:1/a\nb\x1b", "http://devtools.localhost/js_app.html?ws=h:1/a\nb\x1b");
    EXPECT_EQ(lines,
              "tarnix_inspector: ws target  = h:1/a\\u000ab\\u001b\n"
              "tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=h:1/a\\u000ab\\u001b\n");
}

}  // namespace
