/*
 * Checks that content_type_for picks the type from the text after the last "." of a name, with
 * exact case, and falls back to application/octet-stream when that text is empty or not known.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "frontend/content_type.h"

namespace {

TEST(ContentTypeFor, ExtensionCases) {
    struct Case {
        std::string_view name;
        std::string_view content_type;
    };
    // "a.js.map" yields "map", which has no type, while "a.min.js" yields "js". In "dir.js/README"
    // the text after the last "." is "js/README", and in "dir.v1/js" it is "v1/js", so neither
    // counts as a script.
    const Case cases[] = {
        {"js_app.html", "text/html; charset=utf-8"},
        {"Images/Images.js", "text/javascript; charset=utf-8"},
        {"a.mjs", "text/javascript; charset=utf-8"},
        {"a.css", "text/css; charset=utf-8"},
        {"core/i18n/locales/en-US.json", "application/json; charset=utf-8"},
        {"models/issues_manager/descriptions/arInsecureContext.md", "text/markdown; charset=utf-8"},
        {"Images/bell.svg", "image/svg+xml"},
        {"Images/popoverArrows.png", "image/png"},
        {"Images/chromeLeft.avif", "image/avif"},
        {"a.wasm", "application/wasm"},
        {"a.woff2", "font/woff2"},
        {"favicon.ico", "application/octet-stream"},
        {"a.HTML", "application/octet-stream"},  // case-sensitive
        {"a.Js", "application/octet-stream"},
        {"a.js.map", "application/octet-stream"},
        {"a.min.js", "text/javascript; charset=utf-8"},
        {"a.", "application/octet-stream"},
        {"", "application/octet-stream"},
        {"noextension", "application/octet-stream"},
        // Without a "." the name is its own extension.
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        // The whole name is searched, not only its last segment.
        {"dir.js/README", "application/octet-stream"},
        {"dir.v1/js", "application/octet-stream"},
        {".svg", "image/svg+xml"},
    };
    for (const Case& c : cases) {
        // The quotes keep the empty name visible in a failure message.
        EXPECT_EQ(content_type_for(c.name), c.content_type) << "name '" << c.name << "'";
    }
}

}  // namespace
