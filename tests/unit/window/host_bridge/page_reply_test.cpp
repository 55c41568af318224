// The script text the host runs in the page: answers, streamed text, the zoom
// factor and a load's outcome, as the front-end reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/json_reader.h"
#include "window/host_bridge/page_reply.h"

namespace {

TEST(PageReply, QuotedTextReadsBackAsItsValidUtf8) {
    const struct {
        std::string bytes;
        std::string quoted;
        std::string read_back;
    } cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c"},
        {"line\nfeed\r\ttab", "\"line\\nfeed\\r\\ttab\"", "line\nfeed\r\ttab"},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\"", std::string("\x00\x01\x1f\x7f", 4)},
        {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\"", "\xE2\x80\xA8\xE2\x80\xA9"},
        {"\xF0\x9F\x98\x80 \xE2\x82\xAC", "\"\xF0\x9F\x98\x80 \xE2\x82\xAC\"", "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
        {"\xff", "\"\xEF\xBF\xBD\"", "\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const std::string quoted = json_quote(c.bytes);
        EXPECT_EQ(quoted, c.quoted);
        auto parsed = read_json(quoted);
        ASSERT_EQ(parsed.index(), 0u) << quoted;
        EXPECT_EQ(std::get<0>(parsed).string, c.read_back);
    }
}

TEST(PageReply, ChunksEndOnWholeCharacters) {
    const struct {
        std::string bytes;
        std::size_t whole;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"ab\xC3", 2},
        {"ab\xC3\xA9", 4},
        {"\xE2\x82", 0},
        {"\xE2\x82\xAC", 3},
        {"a\xF0\x9F\x98", 1},
        {"a\xF0\x9F\x98\x80", 5},
        {"\x80\x80\x80\x80\x80", 5},  // not UTF-8 at all: cut nowhere, quoting replaces it
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_whole_prefix(c.bytes), c.whole) << c.bytes;
}

// The factor reaches the page as the same number: the front-end divides and
// multiplies sizes by it.
TEST(PageReply, ZoomFactorReadsBackExactly) {
    const std::string prefix = "globalThis.__tarnixHostBridge?.zoomed(";
    for (double factor : {1.0, 1.1, 1.25, 1 / 3.0, 2 / 3.0, 0.25, 5.0}) {
        const std::string script = page_zoom_script(factor);
        ASSERT_EQ(script.rfind(prefix, 0), 0u) << script;
        ASSERT_EQ(script.substr(script.size() - 2), ");") << script;
        const std::string number = script.substr(prefix.size(), script.size() - prefix.size() - 2);
        EXPECT_EQ(number.find_first_not_of("0123456789.e-"), std::string::npos) << script;
        auto parsed = read_json(number);
        ASSERT_EQ(parsed.index(), 0u) << script;
        EXPECT_EQ(std::get<0>(parsed).number, factor) << script;
    }
    EXPECT_EQ(page_zoom_script(1.1), prefix + "1.1);");
    // The answer to the page's question for its factor is that number as well.
    for (double factor : {1.0, 1.25, 1 / 3.0}) {
        auto parsed = read_json(json_number(factor));
        ASSERT_EQ(parsed.index(), 0u) << factor;
        EXPECT_EQ(std::get<0>(parsed).number, factor);
    }
    EXPECT_EQ(json_number(INFINITY), "null");
    EXPECT_EQ(json_number(NAN), "null");
}

TEST(PageReply, NetworkOutcome) {
    EXPECT_EQ(network_outcome_json(200, 0, "", ""), R"({"statusCode":200})");
    EXPECT_EQ(network_outcome_json(404, -6, "net::ERR_FILE_NOT_FOUND", ""),
              R"({"statusCode":404,"netError":-6,"netErrorName":"net::ERR_FILE_NOT_FOUND"})");
    EXPECT_EQ(network_outcome_json(400, -20, "net::ERR_BLOCKED_BY_CLIENT", "no \"remote\""),
              R"({"statusCode":400,"netError":-20,"netErrorName":"net::ERR_BLOCKED_BY_CLIENT",)"
              R"("messageOverride":"no \"remote\""})");
}

}  // namespace
