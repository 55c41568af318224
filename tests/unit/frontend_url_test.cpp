/*
 * Checks frontend_url_for, which puts a target's address into the embedded page's URL or into an
 * override template. One table covers both ways, and the row name is printed on failure.
 */
#include <gtest/gtest.h>

#include "discovery/frontend_url.h"

namespace {

TEST(FrontendUrl, EmbeddedAndOverride) {
    struct Case {
        const char* name;
        const char* ws_target;
        // Without a value the embedded page is used, whereas an empty string is an override that
        // yields an empty URL.
        std::optional<std::string> override_template;
        const char* expected;
    };
    // With the target {ws}, the template a{ws}b must come out as a{ws}b: searching the inserted
    // text again would find the same placeholder without end. Spaces survive from both sides, so "
    // t " in " {ws} " has two before and two after.
    const Case cases[] = {
        {"embedded", "127.0.0.1:9229/target-1", std::nullopt,
         "http://devtools.localhost/js_app.html?ws=127.0.0.1:9229/target-1&experiments=true&v8only=true"},
        {"embedded, empty target", "", std::nullopt,
         "http://devtools.localhost/js_app.html?ws=&experiments=true&v8only=true"},
        {"embedded, & and # unchanged", "h:1/a&b#c", std::nullopt,
         "http://devtools.localhost/js_app.html?ws=h:1/a&b#c&experiments=true&v8only=true"},
        {"override twice", "h:1/t", std::string("http://127.0.0.1:8000/inspector.html?ws={ws}&panel={ws}"),
         "http://127.0.0.1:8000/inspector.html?ws=h:1/t&panel=h:1/t"},
        {"override without placeholder", "h:1/t", std::string("http://x/y"), "http://x/y"},
        {"override empty", "h:1/t", std::string(""), ""},
        {"inserted text is not searched again", "{ws}", std::string("a{ws}b"), "a{ws}b"},
        {"no overlaps", "X", std::string("{ws}}{ws}{w{ws"), "X}X{w{ws"},
        {"nothing trimmed", " t ", std::string(" {ws} "), "  t  "},
        {"devtools scheme kept", "h:1/t", std::string("devtools://localhost/js_app.html?ws={ws}"),
         "devtools://localhost/js_app.html?ws=h:1/t"},
        {"& and # in override", "h:1/a&b#c", std::string("u?ws={ws}"), "u?ws=h:1/a&b#c"},
        {"not Unicode counts as unset", "h:1/t", std::string("http://x/\xED\xA0\x80{ws}"),
         "http://devtools.localhost/js_app.html?ws=h:1/t&experiments=true&v8only=true"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontend_url_for(c.ws_target, c.override_template), c.expected) << c.name;
    }
}

}  // namespace
