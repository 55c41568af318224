// The devtools request handler over the real table: which name an address
// gives, the reply for it, and that any method or header gets the same reply.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "frontend/devtools_request.h"
#include "frontend/embedded_assets.h"
#include "base/internal_failure.h"
#include "front_end_files.h"

namespace {

// A view of the same bytes, not a copy, so it must not outlive them.
std::string_view as_text(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The name is what follows the host, up to the first "?" or "#", without its leading "/"
// characters. If nothing remains, it is "js_app.html". Scheme, host, user and port have no effect
// on it.
TEST(DevtoolsAssetName, AddressCases) {
    struct Case {
        std::string_view uri;
        std::string_view name;
    };
    // Only "/" is stripped from the front: "//\/x" loses two characters and stops at the
    // backslash, leaving "\/x". Percent escapes and "." or ".." segments stay as written.
    // "://localhost/x" has no scheme before "://", so all of it is the path, and as it does not
    // start with "/" it stays whole.
    const Case cases[] = {
        {"devtools://localhost/js_app.html", "js_app.html"},
        {"devtools://localhost/js_app.html?ws=127.0.0.1:9229/abc&experiments=true&v8only=true", "js_app.html"},
        {"devtools://localhost/", "js_app.html"},
        {"devtools://localhost", "js_app.html"},
        {"devtools://localhost?x", "js_app.html"},
        {"devtools://localhost#top", "js_app.html"},
        {"devtools://localhost/?ws=x", "js_app.html"},
        {"devtools://localhost///js_app.html", "js_app.html"},
        {"devtools://localhost/Images/bell.svg#frag?not-a-query", "Images/bell.svg"},
        {"devtools://localhost/a?b/c", "a"},
        {"devtools://localhost/js%5Fapp.html", "js%5Fapp.html"},
        {"devtools://localhost/Images/", "Images/"},
        {"devtools://localhost/a/../b/./c", "a/../b/./c"},
        {"devtools://localhost/\\js_app.html", "\\js_app.html"},
        {"devtools://localhost//\\/x", "\\/x"},
        {"devtools://other.host:8080/core/x.js", "core/x.js"},
        {"devtools://user@localhost/x", "x"},
        // Not "scheme://": the whole text up to "?" or "#" is the path.
        {"/js_app.html?ws=ws://x", "js_app.html"},
        {"js_app.html", "js_app.html"},
        {"", "js_app.html"},
        {"?ws=x", "js_app.html"},
        {"://localhost/x", "://localhost/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(devtools_asset_name(c.uri), c.name) << "uri '" << c.uri << "'";
    }
}

TEST(AnswerDevtoolsRequest, ReplyCases) {
    // These two names depend on which front-end build is embedded, so their addresses are put
    // together at run time. Case holds only views, so both strings must live as long as the table
    // below.
    const std::string markdown_uri = "devtools://localhost/" + std::string(front_end_files.markdown);
    const std::string png_uri = "devtools://localhost/" + std::string(front_end_files.png);
    struct Case {
        std::string_view uri;
        std::uint16_t status;
        std::string_view content_type;
        std::string_view file;  // the record whose bytes are the body; empty: "Not Found"
    };
    // "Images\Images.js" is found because the lookup reads "\" as "/". "\js_app.html" is not: the
    // handler strips only "/", so the lookup sees a name with a leading slash, which no record
    // has. "Images/" is a miss too, as the default page stands in for an empty name only.
    const Case cases[] = {
        {"devtools://localhost/", 200, "text/html; charset=utf-8", "js_app.html"},
        {"devtools://localhost", 200, "text/html; charset=utf-8", "js_app.html"},
        {"devtools://localhost///js_app.html", 200, "text/html; charset=utf-8", "js_app.html"},
        {"devtools://localhost/?ws=x", 200, "text/html; charset=utf-8", "js_app.html"},
        {"devtools://localhost/js_app.html?ws=127.0.0.1:9229/0f2c&experiments=true&v8only=true", 200,
         "text/html; charset=utf-8", "js_app.html"},
        {"devtools://localhost/Images/Images.js", 200, "text/javascript; charset=utf-8", "Images/Images.js"},
        {"devtools://localhost/core/i18n/locales/en-US.json", 200, "application/json; charset=utf-8",
         "core/i18n/locales/en-US.json"},
        {markdown_uri, 200, "text/markdown; charset=utf-8", front_end_files.markdown},
        {"devtools://localhost/Images/chromeLeft.avif", 200, "image/avif", "Images/chromeLeft.avif"},
        {"devtools://localhost/Images/bell.svg", 200, "image/svg+xml", "Images/bell.svg"},
        {png_uri, 200, "image/png", front_end_files.png},
        {"devtools://localhost/third_party/lighthouse/lighthouse-dt-bundle.js", 200,
         "text/javascript; charset=utf-8", "third_party/lighthouse/lighthouse-dt-bundle.js"},
        {"devtools://localhost/Images\\Images.js", 200, "text/javascript; charset=utf-8", "Images/Images.js"},
        {"devtools://localhost/Images/", 404, "text/plain; charset=utf-8", ""},
        {"devtools://localhost/JS_APP.HTML", 404, "text/plain; charset=utf-8", ""},
        {"devtools://localhost/js%5Fapp.html", 404, "text/plain; charset=utf-8", ""},
        {"devtools://localhost/favicon.ico", 404, "text/plain; charset=utf-8", ""},
        {"devtools://localhost/\\js_app.html", 404, "text/plain; charset=utf-8", ""},
        {"devtools://localhost/./js_app.html", 404, "text/plain; charset=utf-8", ""},
        {"devtools://localhost/core/i18n/locales/de.json", 404, "text/plain; charset=utf-8", ""},
    };
    for (const Case& c : cases) {
        const DevtoolsReply reply = answer_devtools_request(c.uri);
        EXPECT_EQ(reply.status, c.status) << c.uri;
        EXPECT_EQ(reply.headers[0].name, "content-type") << c.uri;
        EXPECT_EQ(reply.headers[0].value, c.content_type) << c.uri;
        // A miss has no record to compare with, so its fixed text is checked and the rest is
        // skipped.
        if (c.file.empty()) {
            EXPECT_EQ(as_text(reply.body), "Not Found") << c.uri;
            continue;
        }
        const AssetEntry* entry = embedded_asset_table.lookup(c.file);
        // Fatal, because the record is dereferenced next; a wrong file name in the table above
        // ends the test here.
        ASSERT_NE(entry, nullptr) << c.file;
        // The whole file, referred to in place.
        EXPECT_EQ(reply.body.data(), entry->data.data()) << c.uri;
        EXPECT_EQ(reply.body.size(), entry->data.size()) << c.uri;
    }
}

// What the responder callback saw. Counting the calls shows both a request left unanswered and one
// answered twice.
struct Recorded {
    int calls = 0;
    DevtoolsReply reply{};
};

// Passed as a plain function with an untyped context, which must point to a Recorded that is still
// alive when the reply comes. The copied reply still refers to the original body bytes, so the
// tests can compare addresses.
void record_reply(void* context, const DevtoolsReply& reply) {
    auto* recorded = static_cast<Recorded*>(context);
    ++recorded->calls;
    recorded->reply = reply;
}

// Method, headers and body take no part: every request gets the whole file.
TEST(ServeDevtoolsRequest, AnyMethodAndHeadersGetTheSameReplyOnce) {
    struct Case {
        std::string_view label;
        DevtoolsRequest request;
    };
    const std::string uri = "devtools://localhost/js_app.html";
    // A range request still gets status 200 and all bytes, not a part, and a conditional one gets
    // the page, not "not modified". HEAD gets the body as well.
    const Case cases[] = {
        {"GET", {"GET", uri, {}, {}}},
        {"HEAD", {"HEAD", uri, {}, {}}},
        {"POST with body", {"POST", uri, {{"content-type", "text/plain"}}, {'x', 'y'}}},
        {"OPTIONS", {"OPTIONS", uri, {{"origin", "http://devtools.localhost"}}, {}}},
        {"GET with range", {"GET", uri, {{"range", "bytes=0-9"}}, {}}},
        {"GET with conditional", {"GET", uri, {{"if-none-match", "\"x\""}}, {}}},
    };
    const AssetEntry* page = embedded_asset_table.lookup("js_app.html");
    ASSERT_NE(page, nullptr);
    // Only its address is used, as a non-null first argument; the miss test below passes null.
    int webview = 0;
    for (const Case& c : cases) {
        // A new record for each request, so that every count starts at zero.
        Recorded recorded;
        serve_devtools_request(&webview, c.request, DevtoolsResponder{&recorded, record_reply});
        EXPECT_EQ(recorded.calls, 1) << c.label;
        EXPECT_EQ(recorded.reply.status, 200) << c.label;
        EXPECT_EQ(recorded.reply.headers[0].value, "text/html; charset=utf-8") << c.label;
        EXPECT_EQ(recorded.reply.body.data(), page->data.data()) << c.label;
        EXPECT_EQ(recorded.reply.body.size(), page->data.size()) << c.label;
    }
}

// A miss must answer through the responder too, once, rather than leave the request open.
TEST(ServeDevtoolsRequest, MissGetsTheNotFoundReplyOnce) {
    Recorded recorded;
    serve_devtools_request(nullptr, DevtoolsRequest{"GET", "devtools://localhost/favicon.ico", {}, {}},
                           DevtoolsResponder{&recorded, record_reply});
    EXPECT_EQ(recorded.calls, 1);
    EXPECT_EQ(recorded.reply.status, 404);
    EXPECT_EQ(recorded.reply.headers[0].name, "content-type");
    EXPECT_EQ(recorded.reply.headers[0].value, "text/plain; charset=utf-8");
    EXPECT_EQ(as_text(recorded.reply.body), "Not Found");
}

// A content type that is not header text is a broken invariant, never a reply.
TEST(MakeDevtoolsReply, InvalidHeaderValueIsAnInternalFailure) {
    // A line feed, the DEL character, bytes outside ASCII and a zero byte. The last needs its
    // length of 3 given, since a view made from the bare literal would end at the zero byte and
    // hold just "a", which is valid.
    const std::string_view bad_values[] = {"text/html\n", "text/\x7f", "caf\xc3\xa9", std::string_view{"a\0b", 3}};
    for (const std::string_view value : bad_values) {
        // Started and ended within each pass, so every value is checked against its own notice.
        // EXPECT_THROW does not leave the loop on failure, so the capture is always closed.
        testing::internal::CaptureStderr();
        EXPECT_THROW(make_devtools_reply(200, value, {}, "static content-type header is valid"), InternalFailure);
        const std::string notice = testing::internal::GetCapturedStderr();
        // The text given as the last argument must show up on stderr, so that the notice names the
        // rule that was broken.
        EXPECT_NE(notice.find("static content-type header is valid"), std::string::npos) << notice;
    }
}

}  // namespace
