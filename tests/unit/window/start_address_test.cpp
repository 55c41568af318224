#include <gtest/gtest.h>

#include "window/start_address.h"

namespace {

TEST(WindowTitle, IsTheExactText) {
    EXPECT_EQ(inspector_window_title, "tarnix \xE2\x80\x94 script inspector");
    EXPECT_EQ(inspector_window_title.size(), 27u);
}

TEST(StartAddress, HttpFormForWebView2) {
    struct Case {
        const char* frontend_url;
        const char* expected;
    };
    const Case cases[] = {
        {"http://devtools.localhost/js_app.html?ws=h:1/t&experiments=true&v8only=true",
         "http://devtools.localhost/js_app.html?ws=h:1/t&experiments=true&v8only=true"},
        {"devtools://localhost/js_app.html?ws=h:1/t", "http://devtools.localhost/js_app.html?ws=h:1/t"},
        {"DEVTOOLS://localhost/js_app.html", "DEVTOOLS://localhost/js_app.html"},
        {"Devtools://localhost/js_app.html", "Devtools://localhost/js_app.html"},
        {"http://x/?u=devtools://y", "http://x/?u=devtools://y"},
        {"devtools://a/?u=devtools://b", "http://devtools.a/?u=devtools://b"},
        {"devtools", "devtools"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(http_form_start_address(c.frontend_url), c.expected) << c.frontend_url;
}

TEST(StartAddress, SchemeFormForWebKit) {
    EXPECT_EQ(scheme_form_start_address("http://devtools.localhost/js_app.html?ws=h:1/t"),
              "devtools://localhost/js_app.html?ws=h:1/t");
    EXPECT_EQ(scheme_form_start_address("devtools://localhost/js_app.html"), "devtools://localhost/js_app.html");
    EXPECT_EQ(scheme_form_start_address("http://127.0.0.1:8000/inspector.html?ws=h:1/t"),
              "http://127.0.0.1:8000/inspector.html?ws=h:1/t");
    EXPECT_EQ(scheme_form_start_address("HTTP://devtools.localhost/"), "HTTP://devtools.localhost/");
}

}  // namespace
