// What the web view is handed for a reply: reason phrase, headers text, content.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "frontend/devtools_request.h"
#include "frontend/embedded_assets.h"
#include "frontend/web_view_response.h"

namespace {

// The fallback does not depend on the status class: 499 and 599 give "OK" although they lie in the
// error ranges, and so do 0 and 65535, the ends of the 16-bit range.
TEST(ReasonPhraseFor, StatusCases) {
    struct Case {
        std::uint16_t status;
        std::string_view phrase;
    };
    const Case cases[] = {
        {200, "OK"}, {404, "Not Found"}, {400, "Bad Request"}, {500, "Internal Server Error"},
        {206, "Partial Content"}, {304, "Not Modified"},
        // No standard phrase: "OK".
        {0, "OK"}, {299, "OK"}, {306, "OK"}, {499, "OK"}, {599, "OK"}, {999, "OK"}, {65535, "OK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reason_phrase_for(c.status), c.phrase) << "status " << c.status;
    }
}

// Each header kept becomes "name: value" and a line feed, in list order. A value with a byte other
// than tab or printable ASCII drops its whole header and leaves the others: x = "a\nb" with y =
// "ok" gives just "y: ok\n". A line feed let through would start a new header line.
TEST(HeadersTextFor, HeaderListCases) {
    struct Case {
        std::string_view label;
        std::vector<HeaderField> headers;
        std::string_view text;
    };
    // The NUL row passes its length, 2, because a view made from the bare literal would end before
    // the NUL.
    const Case cases[] = {
        {"none", {}, ""},
        {"one", {{"content-type", "text/html; charset=utf-8"}}, "content-type: text/html; charset=utf-8\n"},
        {"two in order", {{"b", "2"}, {"a", "1"}}, "b: 2\na: 1\n"},
        {"tab and space kept", {{"x", "a\tb ~"}}, "x: a\tb ~\n"},
        {"empty value kept", {{"x", ""}}, "x: \n"},
        {"line feed left out", {{"x", "a\nb"}, {"y", "ok"}}, "y: ok\n"},
        {"carriage return left out", {{"x", "a\r"}}, ""},
        {"DEL left out", {{"x", "\x7f"}}, ""},
        {"non-ASCII left out", {{"x", "caf\xc3\xa9"}, {"y", "1"}}, "y: 1\n"},
        {"NUL left out", {{"x", std::string_view{"a\0", 2}}}, ""},
        {"control byte left out", {{"x", "\x1f"}}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(headers_text_for(c.headers), c.text) << c.label;
    }
}

TEST(WebViewResponseFor, FileAndNotFoundReplies) {
    const AssetEntry* page = embedded_asset_table.lookup("js_app.html");
    // Asserted, since the checks below dereference the entry.
    ASSERT_NE(page, nullptr);

    // The root path is answered with the js_app.html entry.
    const WebViewResponse file = web_view_response_for(answer_devtools_request("devtools://localhost/"));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.reason_phrase, "OK");
    EXPECT_EQ(file.headers_text, "content-type: text/html; charset=utf-8\n");
    // Compares addresses, not bytes: the content must point at the embedded data itself and not at
    // a copy.
    EXPECT_EQ(file.content.data(), page->data.data());
    EXPECT_EQ(file.content.size(), page->data.size());

    const WebViewResponse missing = web_view_response_for(answer_devtools_request("devtools://localhost/x"));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.reason_phrase, "Not Found");
    EXPECT_EQ(missing.headers_text, "content-type: text/plain; charset=utf-8\n");
    // The content is a span of bytes, so the text is built from pointer and size and needs no
    // terminator.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(missing.content.data()), missing.content.size()),
              "Not Found");
}

TEST(BadRequestWebViewResponse, HasNoHeadersAndNoContent) {
    // Made without a reply to convert. Unlike the 404 above, it carries neither a content type nor
    // its phrase as text.
    const WebViewResponse response = bad_request_web_view_response();
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.reason_phrase, "Bad Request");
    EXPECT_EQ(response.headers_text, "");
    EXPECT_TRUE(response.content.empty());
}

}  // namespace
