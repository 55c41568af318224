/*
 * Checks how a front-end URL is built from a target's address. Without a usable override it
 * consists of the embedded page, a ws or wss parameter chosen by the target's scheme, and fixed
 * flags; with one, the address replaces each {ws} in the template. The first test covers that
 * choice and the replacing, the second the percent-encoding of the address, alone and inside each
 * kind of URL. Both walk tables whose row name is printed on failure.
 */
#include <gtest/gtest.h>

#include "frontend/frontend_url.h"

namespace {

// Ends in the question mark, so the parameter name follows directly, while the flags bring their
// own leading ampersand.
constexpr const char* embedded_page = "http://devtools.localhost/js_app.html?";
constexpr const char* embedded_flags = "&experiments=true&v8only=true";

// An inspector target's WebSocket address without its scheme, and whether
// that scheme was "wss".
struct Target {
    std::string address;
    // A row that gives just the address, such as {"h:1/t"}, therefore means a ws target.
    bool secure = false;
};

TEST(FrontendUrl, EmbeddedAndOverride) {
    struct Case {
        const char* name;
        Target target;
        // No value selects the embedded page. An empty string still counts as an override and
        // yields an empty URL.
        std::optional<std::string> override_template;
        const char* expected;
    };
    // In "no overlaps" the template splits into {ws}, a lone }, {ws} and the unfinished {w{ws,
    // which stays as text: X}X{w{ws. The bytes ED A0 80 would encode the surrogate U+D800, which
    // UTF-8 forbids, so that template is dropped as a whole and the embedded page is used.
    const Case cases[] = {
        {"embedded", {"127.0.0.1:9229/target-1"}, std::nullopt,
         "http://devtools.localhost/js_app.html?ws=127.0.0.1:9229/target-1&experiments=true&v8only=true"},
        {"embedded, empty target", {""}, std::nullopt,
         "http://devtools.localhost/js_app.html?ws=&experiments=true&v8only=true"},
        {"embedded, wss target", {"127.0.0.1:9229/target-1", true}, std::nullopt,
         "http://devtools.localhost/js_app.html?wss=127.0.0.1:9229/target-1&experiments=true&v8only=true"},
        {"override twice", {"h:1/t"}, std::string("http://127.0.0.1:8000/inspector.html?ws={ws}&panel={ws}"),
         "http://127.0.0.1:8000/inspector.html?ws=h:1/t&panel=h:1/t"},
        {"override, the address encoded", {"h:1/a&b#c"}, std::string("u?ws={ws}"), "u?ws=h:1/a%26b%23c"},
        {"override, wss target: the template's parameter", {"h:1/t", true}, std::string("u?wss={ws}"), "u?wss=h:1/t"},
        {"override without placeholder", {"h:1/t"}, std::string("http://x/y"), "http://x/y"},
        {"override empty", {"h:1/t"}, std::string(""), ""},
        {"inserted text is not searched again", {"{ws}"}, std::string("a{ws}b"), "a%7Bws%7Db"},
        {"no overlaps", {"X"}, std::string("{ws}}{ws}{w{ws"), "X}X{w{ws"},
        {"nothing trimmed", {"t"}, std::string(" {ws} "), " t "},
        {"devtools scheme kept", {"h:1/t"}, std::string("devtools://localhost/js_app.html?ws={ws}"),
         "devtools://localhost/js_app.html?ws=h:1/t"},
        {"not Unicode counts as unset", {"h:1/t"}, std::string("http://x/\xED\xA0\x80{ws}"),
         "http://devtools.localhost/js_app.html?ws=h:1/t&experiments=true&v8only=true"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build_frontend_url(c.target.address, c.target.secure, c.override_template), c.expected) << c.name;
    }
}

// The `ws` value must mean the target's address, byte for byte, once the
// front-end decodes its query: a peer must not add parameters, end the query
// or have the front-end connect elsewhere. Addresses as inspectors publish
// them stay as they are.
TEST(FrontendUrl, AddressEncodedInQuery) {
    struct Case {
        const char* name;
        // A std::string, because one row holds a NUL in the middle; the length 7 given there keeps
        // the byte after it.
        std::string address;
        const char* value;  // as it stands after "ws="
    };
    // A percent sign is encoded even where it already starts an escape: %2F becomes %252F, so that
    // decoding once gives back %2F and not a slash. Plus becomes %2B because form-style query
    // decoding turns a bare plus into a space.
    const Case cases[] = {
        {"node, IPv4", "127.0.0.1:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b",
         "127.0.0.1:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b"},
        {"node, IPv6", "[::1]:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b",
         "[::1]:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b"},
        {"node, host name", "localhost:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b",
         "localhost:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b"},
        {"a parameter of its own", "127.0.0.1:9229/p&loadTimelineFromURL=http://127.0.0.1:8000/trace.json",
         "127.0.0.1:9229/p%26loadTimelineFromURL=http://127.0.0.1:8000/trace.json"},
        {"another transport", "h:1/e&embedded=http://127.0.0.1:8000", "h:1/e%26embedded=http://127.0.0.1:8000"},
        {"a fragment ending the query", "h:1/t#frag", "h:1/t%23frag"},
        {"plus and percent stay what they are", "127.0.0.1:9229/a+b%2Fc%20d", "127.0.0.1:9229/a%2Bb%252Fc%2520d"},
        {"space, controls, DEL", std::string("h:1/a b\t\n\x01\x1b\x7f", 12), "h:1/a%20b%09%0A%01%1B%7F"},
        {"NUL", std::string("h:1/a\0b", 7), "h:1/a%00b"},
        {"not allowed in an address", "h:1/\"<>\\^`{|}", "h:1/%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"non-ASCII, each byte", "h:1/\xC3\xA9\xE2\x80\xAE\xF0\x9F\x98\x80", "h:1/%C3%A9%E2%80%AE%F0%9F%98%80"},
        {"allowed in a query value", "h:1/-._~!$'()*,;=:@/?[]", "h:1/-._~!$'()*,;=:@/?[]"},
    };
    for (const Case& c : cases) {
        // The encoder is checked alone first, so a wrong escape can be told from a wrongly
        // assembled URL in the checks below.
        EXPECT_EQ(query_value_encoded(c.address), c.value) << c.name;
        EXPECT_EQ(build_frontend_url(c.address, false, std::nullopt),
                  std::string(embedded_page) + "ws=" + c.value + embedded_flags)
            << c.name;
        EXPECT_EQ(build_frontend_url(c.address, true, std::nullopt),
                  std::string(embedded_page) + "wss=" + c.value + embedded_flags)
            << c.name;
        // A template gets the same encoded value as the embedded page, so an override does not
        // change what the address means.
        EXPECT_EQ(build_frontend_url(c.address, false, std::string("x?a={ws}")), std::string("x?a=") + c.value) << c.name;
    }
}

}  // namespace
