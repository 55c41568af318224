#include "window/navigation_rule.h"

#include <gtest/gtest.h>

namespace {

constexpr NavigatedFrame top = NavigatedFrame::top_level;
constexpr NavigatedFrame child = NavigatedFrame::child;
constexpr NavigatedFrame either = NavigatedFrame::either;

struct Case {
    const char* start;
    const char* address;
    NavigatedFrame frame;
    bool reload;
    bool allowed;
};

constexpr const char* embedded = "http://devtools.localhost/js_app.html?ws=127.0.0.1:9229/4b1e&experiments=true&v8only=true";
constexpr const char* scheme_form = "devtools://localhost/js_app.html?ws=127.0.0.1:9229/4b1e&experiments=true&v8only=true";
constexpr const char* data_override = "data:text/html,<title>127.0.0.1:9229/4b1e</title>";
constexpr const char* served = "http://127.0.0.1:8000/inspector.html?ws=127.0.0.1:9229/4b1e";

// Addresses a page may send the window to, by the start address: the start
// address, its origin, reloads and a frame's first empty document pass;
// anything else, and anything that reads two ways, is refused.
TEST(NavigationRule, AddressesByStartAddress) {
    const Case cases[] = {
        // The embedded front-end, as WebView2 navigates to it.
        {embedded, embedded, top, false, true},
        {embedded, "http://devtools.localhost/js_app.html?ws=127.0.0.1:9229/4b1e&experiments=true&v8only=true#x", top, false, true},
        {embedded, "http://devtools.localhost/devtools_app.html", top, false, true},
        {embedded, "http://devtools.localhost/panels/sources/frame.html", child, false, true},
        {embedded, "http://DEVTOOLS.LocalHost/js_app.html", top, false, true},
        {embedded, "HTTP://devtools.localhost:80/js_app.html", top, false, true},
        {embedded, "http://devtools.localhost:/js_app.html", top, false, true},
        {embedded, "http://user:secret@devtools.localhost/js_app.html", top, false, true},
        {embedded, "http://devtools.localhost:8080/js_app.html", top, false, false},
        {embedded, "https://devtools.localhost/js_app.html", top, false, false},
        {embedded, "ws://devtools.localhost/js_app.html", top, false, false},
        {embedded, "http://example.com/", top, false, false},
        {embedded, "http://example.com/", child, false, false},
        {embedded, "http://example.com/", either, false, false},
        {embedded, "http://devtools.localhost.example.com/", top, false, false},
        {embedded, "http://devtools.localhost@example.com/", top, false, false},
        {embedded, "http://devtools.localhost:80@example.com/", top, false, false},
        {embedded, "http://example.com\\@devtools.localhost/", top, false, false},
        {embedded, "http://example.com#@devtools.localhost/", top, false, false},
        {embedded, "http://example.com?@devtools.localhost/", top, false, false},
        {embedded, "http://example.com/@devtools.localhost/", top, false, false},
        {embedded, "http:\\\\devtools.localhost/", top, false, false},
        {embedded, "http:devtools.localhost/", top, false, false},
        {embedded, "//devtools.localhost/js_app.html", top, false, false},
        {embedded, "/js_app.html", top, false, false},
        {embedded, "", top, false, false},
        {embedded, " http://devtools.localhost/", top, false, false},
        {embedded, "http://devtools.local\thost/", top, false, false},
        {embedded, "http://devtools.localhost:99999/", top, false, false},
        {embedded, "http://devtools.localhost:8o/", top, false, false},
        {embedded, "data:text/html,<script>alert(1)</script>", top, false, false},
        {embedded, "javascript:alert(1)", top, false, false},
        {embedded, "blob:http://devtools.localhost/6f2a", top, false, false},
        {embedded, "file:///etc/passwd", top, false, false},
        // A frame's first document, but never the whole window's.
        {embedded, "about:blank", child, false, true},
        {embedded, "about:srcdoc", child, false, true},
        {embedded, "about:blank", either, false, true},
        {embedded, "about:blank", top, false, false},
        {embedded, "about:srcdoc", top, false, false},
        {embedded, "about:version", child, false, false},
        // A reload is the page's own document again.
        {embedded, embedded, top, true, true},
        {embedded, "http://devtools.localhost/js_app.html", either, true, true},
        // The scheme form WebKitGTK navigates to.
        {scheme_form, scheme_form, either, false, true},
        {scheme_form, "devtools://localhost/devtools_app.html", either, false, true},
        {scheme_form, "devtools://elsewhere/js_app.html", either, false, false},
        {scheme_form, "http://devtools.localhost/js_app.html", either, false, false},
        // An override without an origin: only itself (and reloads, frames' first documents).
        {data_override, data_override, either, false, true},
        {data_override, "data:text/html,<title>127.0.0.1:9229/4b1e</title>#top", top, false, true},
        {data_override, "data:text/html,<title>127.0.0.1:9229/ffff</title>", top, false, false},
        {data_override, "data:text/html,<title>127.0.0.1:9229/4b1e</title>", top, true, true},
        {data_override, "about:srcdoc", child, false, true},
        {data_override, "http://example.com/", top, false, false},
        // An override served over HTTP: its own origin.
        {served, "http://127.0.0.1:8000/other.html", top, false, true},
        {served, "http://127.0.0.1:8001/inspector.html", top, false, false},
        {served, "http://localhost:8000/inspector.html", top, false, false},
        {"http://[::1]:8000/inspector.html", "http://[::1]:8000/x", top, false, true},
        {"http://[::1]:8000/inspector.html", "http://[::2]:8000/x", top, false, false},
        {"http://[::1/inspector.html", "http://[::1/inspector.html", top, false, true},
        {"http://[::1/inspector.html", "http://[::1/other.html", top, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(navigation_allowed(c.start, Navigation{c.address, c.frame, c.reload}), c.allowed)
            << "start " << c.start << "\n  address " << c.address << ", frame " << static_cast<int>(c.frame)
            << (c.reload ? ", reload" : "");
    }
}

}  // namespace
