#include <gtest/gtest.h>

#include "discovery/target_selection.h"

namespace {

TEST(TargetSelection, Accepted) {
    struct Case {
        const char* name;
        const char* body;
        const char* target;
        bool secure;  // published as "wss://"
    };
    const Case cases[] = {
        {"ws prefix removed, other members ignored",
         R"([{"description":"node.js instance","webSocketDebuggerUrl":"ws://127.0.0.1:9229/target-1","id":"x"}])",
         "127.0.0.1:9229/target-1", false},
        {"wss prefix removed", R"([{"webSocketDebuggerUrl":"wss://127.0.0.1:9229/target-1"}])", "127.0.0.1:9229/target-1",
         true},
        {"case-sensitive prefix", R"([{"webSocketDebuggerUrl":"WS://127.0.0.1:9229/target-1"}])",
         "WS://127.0.0.1:9229/target-1", false},
        {"not a prefix", R"([{"webSocketDebuggerUrl":"ws:/x"}])", "ws:/x", false},
        {"prefix only", R"([{"webSocketDebuggerUrl":"ws://"}])", "", false},
        {"one prefix at most", R"([{"webSocketDebuggerUrl":"ws://wss://x"}])", "wss://x", false},
        {"wss, one prefix at most", R"([{"webSocketDebuggerUrl":"wss://ws://x"}])", "ws://x", true},
        {"escaped slashes decoded first", R"([{"webSocketDebuggerUrl":"ws:\/\/h:1\/t"}])", "h:1/t", false},
        {"unicode escapes", R"([{"webSocketDebuggerUrl":"ws://h:1/\u00e9\ud83d\ude00"}])", "h:1/\xC3\xA9\xF0\x9F\x98\x80",
         false},
        {"line breaks around and inside", "\r\n [\n {\n \"webSocketDebuggerUrl\" :\t\"ws://h:1/t\"\n }\n ]\n", "h:1/t",
         false},
        {"later elements ignored", R"([{"webSocketDebuggerUrl":"ws://a"},{"webSocketDebuggerUrl":"ws://b"}, 7])", "a",
         false},
        {"of a repeated member the last one", R"([{"webSocketDebuggerUrl":"ws://a","webSocketDebuggerUrl":"ws://b"}])",
         "b", false},
    };
    for (const Case& c : cases) {
        Result<WsTarget> target = select_ws_target(c.body);
        // Must be fatal, since value() is read next. The message is only built on failure, so
        // error() is not touched for a good result.
        ASSERT_TRUE(target.ok()) << c.name << ": " << target.error().links[0];
        EXPECT_EQ(target.value().address, c.target) << c.name;
        EXPECT_EQ(target.value().secure, c.secure) << c.name;
    }
}

TEST(TargetSelection, NoUsableTargetQuotesBody) {
    struct Case {
        const char* body;
        bool still_starting;  // an empty list: the inspector has not registered its target yet (retried at start)
    };
    // Only an empty array, with or without white space in it, counts as still starting. An object,
    // a string holding "[]" or a first element without a string address does not. The third array
    // shows that a usable second element does not make up for a first one without an address.
    const Case cases[] = {
        {"[]", true},
        {" [\r\n\t] \n", true},
        {R"({"webSocketDebuggerUrl":"ws://h:1/t"})", false},
        {"{}", false},
        {R"([{"id":"1"},{"webSocketDebuggerUrl":"ws://h:1/t"}])", false},
        {R"([{"webSocketDebuggerUrl":1}])", false},
        {R"([{"webSocketDebuggerUrl":null}])", false},
        {R"([{"webSocketDebuggerUrl":["ws://h:1/t"]}])", false},
        {R"([{"webSocketDebuggerUrl":{}}])", false},
        {R"([{"WebSocketDebuggerUrl":"ws://h:1/t"}])", false},
        {R"(["ws://h:1/t"])", false},
        {"[[]]", false},
        {"[{}]", false},
        {"\"text\"", false},
        {"\"[]\"", false},
        {"[\n  {\"id\": \"1\"}\n]\n", false},
    };
    for (const Case& c : cases) {
        // Start from the opposite of the expected value, so the check below passes only if the
        // call wrote the flag.
        bool still_starting = !c.still_starting;
        Result<WsTarget> target = select_ws_target(c.body, std::nullopt, &still_starting);
        ASSERT_FALSE(target.ok()) << c.body;
        // Exactly one link, with the body quoted unchanged, line breaks and white space included.
        EXPECT_EQ(target.error().links, std::vector<std::string>{std::string("no webSocketDebuggerUrl in inspector /json: ") + c.body});
        EXPECT_EQ(still_starting, c.still_starting) << c.body;
    }
    // Text that is not JSON must clear the flag, which starts as true here. "[] x" begins with an
    // empty list, but the text after it makes the whole body invalid, so it is not taken for a
    // starting inspector.
    for (const char* body : {"", "[", "[] x", "[,]"}) {
        bool still_starting = true;
        EXPECT_FALSE(select_ws_target(body, std::nullopt, &still_starting).ok()) << body;
        EXPECT_FALSE(still_starting) << "not JSON: " << body;
    }
}

TEST(TargetSelection, InvalidJsonWrapsReaderError) {
    struct Case {
        const char* body;
        const char* reader_error;
    };
    // Columns count from 1. In "[] x" the "x" is the 4th character; in the last body the comma is
    // the 38th, and the error points at the "}" after it, the 39th. Empty input reports column 0.
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"[] x", "trailing characters at line 1 column 4"},
        {"[{\"webSocketDebuggerUrl\":\"ws://h:1/t\",}]", "trailing comma at line 1 column 39"},
    };
    for (const Case& c : cases) {
        Result<WsTarget> target = select_ws_target(c.body);
        ASSERT_FALSE(target.ok()) << c.body;
        // The general sentence comes first and the reader's own message second; the body is not
        // quoted in this case.
        EXPECT_EQ(target.error().links,
                  (std::vector<std::string>{"inspector /json was not valid JSON", c.reader_error}))
            << c.body;
    }
    // 128 nested arrays are well-formed JSON, yet the reader refuses them for their depth. The
    // column is left open in the check below.
    std::string deep = std::string(128, '[') + std::string(128, ']');
    Result<WsTarget> refused = select_ws_target(deep);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().links[1].starts_with("recursion limit exceeded at line 1 column "))
        << refused.error().links[1];
}

// Three targets as an engine with workers lists them.
constexpr const char* three_targets = R"([
 {"id":"a1","title":"main.js","url":"file:///app/main.js","webSocketDebuggerUrl":"ws://h:1/a1"},
 {"id":"b2","title":"worker: resize","url":"file:///app/resize.js","webSocketDebuggerUrl":"ws://h:1/b2"},
 {"id":"c3","title":"worker: Upload","url":"file:///app/upload.js","webSocketDebuggerUrl":"ws://h:1/c3"}
])";

TEST(TargetSelection, FilterTakesFirstTargetContainingText) {
    struct Case {
        const char* name;
        const char* body;
        const char* filter;
        const char* target;
    };
    // "worker" is in the titles of b2 and c3, and list order picks b2. In the "zz" case the first
    // element has the text only in description and type, so the second wins by its id. The number
    // 7 is not turned into text to compare it with "7".
    const Case cases[] = {
        {"by id", three_targets, "c3", "h:1/c3"},
        {"by title, first of several", three_targets, "worker", "h:1/b2"},
        {"by url", three_targets, "upload.js", "h:1/c3"},
        {"by WebSocket address", three_targets, "h:1/b", "h:1/b2"},
        {"contained anywhere", three_targets, "main", "h:1/a1"},
        {"empty text: the first", three_targets, "", "h:1/a1"},
        {"other members are not searched",
         R"([{"description":"zz","type":"zz","webSocketDebuggerUrl":"ws://h:1/a"},{"id":"zz","webSocketDebuggerUrl":"ws://h:1/b"}])",
         "zz", "h:1/b"},
        {"a member that is no string does not match",
         R"([{"id":7,"webSocketDebuggerUrl":"ws://h:1/a"},{"id":"7","webSocketDebuggerUrl":"ws://h:1/b"}])", "7",
         "h:1/b"},
    };
    for (const Case& c : cases) {
        bool still_starting = true;
        // The filter is always present here, even when empty. Empty text is contained in any
        // string, so it gives the first target, as no filter would.
        Result<WsTarget> target = select_ws_target(c.body, std::string(c.filter), &still_starting);
        ASSERT_TRUE(target.ok()) << c.name << ": " << target.error().links[0];
        EXPECT_EQ(target.value().address, c.target) << c.name;
        EXPECT_FALSE(still_starting) << c.name;
    }
}

TEST(TargetSelection, FilterWithoutMatch) {
    struct Case {
        const char* body;
        const char* filter;
        bool still_starting;  // nothing matched (retried at start)
        const char* error;  // the text before the body
    };
    // The match comes before the address check. {"id":"x"} matches "x" but has no address, so it
    // gets the address error and false. "Resize" misses "worker: resize" because case counts. With
    // a filter, an empty list reports "no target matching", still with the flag true.
    const Case cases[] = {
        {three_targets, "Resize", true, "no target matching \"Resize\" in inspector /json: "},
        {three_targets, "description", true, "no target matching \"description\" in inspector /json: "},
        {"[]", "x", true, "no target matching \"x\" in inspector /json: "},
        {R"([{"id":"x"}])", "x", false, "no webSocketDebuggerUrl in inspector /json: "},
        {R"({"id":"x","webSocketDebuggerUrl":"ws://h:1/x"})", "x", false, "no webSocketDebuggerUrl in inspector /json: "},
    };
    for (const Case& c : cases) {
        bool still_starting = !c.still_starting;
        Result<WsTarget> target = select_ws_target(c.body, std::string(c.filter), &still_starting);
        ASSERT_FALSE(target.ok()) << c.filter;
        EXPECT_EQ(target.error().links, std::vector<std::string>{c.error + std::string(c.body)}) << c.filter;
        EXPECT_EQ(still_starting, c.still_starting) << c.filter;
    }
    // A filter does not change the rule for invalid JSON: the call fails and clears the flag.
    bool still_starting = true;
    EXPECT_FALSE(select_ws_target("[", std::string("x"), &still_starting).ok());
    EXPECT_FALSE(still_starting);
}

}  // namespace
