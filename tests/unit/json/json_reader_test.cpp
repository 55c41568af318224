/*
 * Pins down the JSON reader through its two entry points: read_json, which builds a tree, and
 * scan_json, which reports the top-level kind and can hand over chosen string members of a
 * top-level array. Refused texts run through outcome, which demands the same verdict from both and
 * compares the full message with line and column. Accepted texts go through accepted for the tree
 * and handed for the scan. The remaining tests cover the nesting limit, the accessors, stopping
 * early and reading no further than the given bytes.
 */
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using namespace std::string_literals;

namespace {

// The outcome of both ways to read, which must agree: the tree and the scan
// that keeps nothing refuse the same texts with the same words and positions.
std::string outcome(std::string_view text) {
    const auto tree = read_json(text);
    const auto scan = scan_json(text);
    // "accepted" stands for success, so one string comparison covers both verdict and message.
    const std::string tree_outcome =
        std::holds_alternative<JsonError>(tree) ? json_error_text(std::get<JsonError>(tree)) : "accepted";
    const std::string scan_outcome =
        std::holds_alternative<JsonError>(scan) ? json_error_text(std::get<JsonError>(scan)) : "accepted";
    // A disagreement is recorded here and the test goes on. The tree's outcome is what gets
    // returned, so a caller's own mismatch describes read_json.
    EXPECT_EQ(scan_outcome, tree_outcome) << "scan_json and read_json differ on: " << text;
    // Compared only when both succeeded, since std::get throws on the wrong alternative. A
    // successful scan yields just the kind of the top-level value.
    if (std::holds_alternative<JsonValue>(tree) && std::holds_alternative<JsonKind>(scan)) {
        EXPECT_EQ(std::get<JsonKind>(scan), std::get<JsonValue>(tree).kind) << text;
    }
    return tree_outcome;
}

// What scan_json hands over of a top-level array: per element, whether it is
// an object and the decoded string members asked for ("-" for none).
struct Handed {
    // Grows in step with members, so the same index means the same array element.
    std::vector<bool> objects;
    // The inner vector follows the order of the names asked for, not the order in the text.
    std::vector<std::vector<std::string>> members;
};

// Runs scan_json with a callback that records each element handed over. The callback asks for more
// while fewer than wanted elements are stored, so wanted = 1 stops after the first and the default
// never stops in practice.
Handed handed(std::string_view text, std::vector<std::string_view> names, std::size_t wanted = SIZE_MAX) {
    Handed out;
    const JsonSelection selection{names, [&](const JsonElement& element) {
        out.objects.push_back(element.is_object);
        std::vector<std::string> values;
        // A member that is absent or not a string arrives empty and is stored as "-". Present ones
        // are decoded here, while the callback still has the element.
        for (const auto& member : element.members) values.push_back(member ? json_string_value(*member) : "-");
        out.members.push_back(std::move(values));
        // Evaluated after the element is stored: with wanted = 1 the first call compares 1 < 1 and
        // returns false.
        return out.objects.size() < wanted;
    }};
    const auto result = scan_json(text, selection);
    // A refusal fails the test but does not end it; the elements collected up to then are still
    // returned.
    if (const auto* error = std::get_if<JsonError>(&result)) ADD_FAILURE() << "refused: " << json_error_text(*error);
    return out;
}

// Reads a text that must be valid. On refusal it records a failure and returns a default
// JsonValue, so callers assert on kind, pointer or size before they go deeper.
JsonValue accepted(std::string_view text) {
    auto result = read_json(text);
    if (const auto* error = std::get_if<JsonError>(&result)) {
        ADD_FAILURE() << "refused: " << json_error_text(*error);
        return {};
    }
    // Moved out of the variant, which spares a copy of the whole tree; result is not const for
    // that reason.
    return std::get<JsonValue>(std::move(result));
}

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The innermost array is empty: depth 2 gives [[]].
std::string nested_arrays(int depth) { return repeated("[", depth) + repeated("]", depth); }

// Depth 2 gives {"a":{"a":1}}. Each level opens with 5 bytes, which the column expected in the
// nesting test relies on.
std::string nested_objects(int depth) {
    return repeated("{\"a\":", depth) + "1" + repeated("}", depth);
}

// The message is the whole error text, position included. The text is a std::string so that rows
// can hold a NUL, written with the s suffix.
struct RefusedCase {
    const char* name;
    std::string text;
    const char* message;
};

// Goes through outcome, so each row tests both read_json and scan_json. A text wrongly let through
// shows up as "accepted" in place of the message.
void expect_refusals(const std::vector<RefusedCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.text), c.message) << "case: " << c.name;
    }
}

TEST(JsonReaderRefuses, EmptyWhitespaceAndTrailingText) {
    // The no-break space is written as two literals because a hex escape takes as many digits as
    // follow: "\xa01" would be a single escape.
    expect_refusals({
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"spaces only", "   ", "EOF while parsing a value at line 1 column 3"},
        {"line feed only", "\n", "EOF while parsing a value at line 2 column 0"},
        {"mixed whitespace", "\r\n\t ", "EOF while parsing a value at line 2 column 2"},
        {"form feed is not whitespace", "\f1", "expected value at line 1 column 1"},
        {"no-break space is not whitespace", "\xc2\xa0" "1", "expected value at line 1 column 1"},
        {"letter after array", "[] x", "trailing characters at line 1 column 4"},
        {"second value", "{} {}", "trailing characters at line 1 column 4"},
        {"second number", "1 2", "trailing characters at line 1 column 3"},
        {"form feed after value", "1\f", "trailing characters at line 1 column 2"},
        {"stray bracket lines later", "[]\n\n]", "trailing characters at line 3 column 1"},
        {"line comment", "[] // note", "trailing characters at line 1 column 4"},
        {"block comment", "/* note */ []", "expected value at line 1 column 1"},
        {"NUL after value", "[]\0"s, "trailing characters at line 1 column 3"},
    });
}

// What is due next decides the wording. After "[1" a comma or bracket is due, so the end of text
// is an unfinished list; after "[1," a value is due, so it is a missing value. The same holds
// after a comma in an object, although a key comes next there. A trailing comma is reported at the
// closing bracket and not at the comma, even when that is a line later.
TEST(JsonReaderRefuses, ArraysAndObjects) {
    expect_refusals({
        {"open bracket", "[", "EOF while parsing a list at line 1 column 1"},
        {"unclosed array", "[1", "EOF while parsing a list at line 1 column 2"},
        {"comma then end", "[1,", "EOF while parsing a value at line 1 column 3"},
        {"trailing comma in array", "[1,]", "trailing comma at line 1 column 4"},
        {"trailing comma before later bracket", "[1, \n ]", "trailing comma at line 2 column 2"},
        {"leading comma", "[,1]", "expected value at line 1 column 2"},
        {"double comma", "[1,,2]", "expected value at line 1 column 4"},
        {"missing comma", "[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"brace closes array", "[}", "expected value at line 1 column 2"},
        {"open brace", "{", "EOF while parsing an object at line 1 column 1"},
        {"key then end", "{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"missing colon", "{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"equals for colon", "{\"a\"=1}", "expected `:` at line 1 column 5"},
        {"colon then end", "{\"a\":", "EOF while parsing a value at line 1 column 5"},
        {"missing member value", "{\"a\":}", "expected value at line 1 column 6"},
        {"unclosed object", "{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"missing member comma", "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"trailing comma in object", "{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"double comma in object", "{\"a\":1,,}", "key must be a string at line 1 column 8"},
        {"comma then end in object", "{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        {"number key", "{1:2}", "key must be a string at line 1 column 2"},
        {"single-quoted key", "{'a':1}", "key must be a string at line 1 column 2"},
        {"lone comma in object", "{,}", "key must be a string at line 1 column 2"},
    });
}

// The first letter picks the literal and the rest must match one by one. "nan" is taken for null
// and fails at column 2, while "True" and "undefined" start no literal and fail at column 1 with
// "expected value". The literal ends with its last letter, so the fifth letter of "nulll" is
// trailing text.
TEST(JsonReaderRefuses, Literals) {
    expect_refusals({
        {"cut null", "nul", "EOF while parsing a value at line 1 column 3"},
        {"cut false", "fals", "EOF while parsing a value at line 1 column 4"},
        {"space inside true", "tru x", "expected ident at line 1 column 4"},
        {"wrong case letter", "nulL", "expected ident at line 1 column 4"},
        {"nan", "nan", "expected ident at line 1 column 2"},
        {"capitalised", "True", "expected value at line 1 column 1"},
        {"undefined", "undefined", "expected value at line 1 column 1"},
        {"letters after literal in array", "[truex]", "expected `,` or `]` at line 1 column 6"},
        {"literal that goes on", "nulll", "trailing characters at line 1 column 5"},
    });
}

// A zero ends the integer part: a digit after it is an invalid number, while in "0x10" the number
// is complete and x is trailing text. Overflow is normally reported at the number's last byte, as
// in "1e999" at column 5.
TEST(JsonReaderRefuses, Numbers) {
    // "1e99999999999" is refused at column 12, before its end: 999999999 still fits a signed
    // 32-bit exponent, the tenth 9 no longer does, and it is byte 2 + 10. 1.7976931348623159e308
    // lies past the midpoint above the largest double and would round to infinity.
    expect_refusals({
        {"leading zero", "01", "invalid number at line 1 column 2"},
        {"double zero", "00", "invalid number at line 1 column 2"},
        {"negative leading zero", "-01", "invalid number at line 1 column 3"},
        {"minus alone", "-", "EOF while parsing a value at line 1 column 1"},
        {"minus letter", "-x", "invalid number at line 1 column 2"},
        {"minus space", "- 1", "invalid number at line 1 column 2"},
        {"plus sign", "+1", "expected value at line 1 column 1"},
        {"bare fraction", ".5", "expected value at line 1 column 1"},
        {"point then end", "1.", "EOF while parsing a value at line 1 column 2"},
        {"point then letter", "1.x", "invalid number at line 1 column 3"},
        {"point then exponent", "1.e5", "invalid number at line 1 column 3"},
        {"point in array", "[1.]", "invalid number at line 1 column 4"},
        {"exponent then end", "1e", "EOF while parsing a value at line 1 column 2"},
        {"exponent sign then end", "1e+", "EOF while parsing a value at line 1 column 3"},
        {"exponent letter", "1ex", "invalid number at line 1 column 3"},
        {"hexadecimal", "0x10", "trailing characters at line 1 column 2"},
        {"infinity", "Infinity", "expected value at line 1 column 1"},
        {"exponent overflows f64", "1e999", "number out of range at line 1 column 5"},
        {"negative overflow", "-1e999", "number out of range at line 1 column 6"},
        {"just above f64 max", "1.7976931348623159e308", "number out of range at line 1 column 22"},
        {"exponent beyond i32", "1e99999999999", "number out of range at line 1 column 12"},
        {"long integer with empty fraction", "184467440737095516160.",
         "EOF while parsing a value at line 1 column 22"},
    });
}

TEST(JsonReaderRefuses, Strings) {
    expect_refusals({
        {"unterminated", "\"abc", "EOF while parsing a string at line 1 column 4"},
        {"unterminated on second line", "[\"a\",\n\"b", "EOF while parsing a string at line 2 column 2"},
        {"control character", "\"a\x01" "b\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"raw NUL", "\"a\0b\""s, "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"raw tab", "\"tab\there\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 5"},
        {"raw line feed counts on the next line", "\"line\nbreak\"",
         "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"unknown escape", "\"\\x\"", "invalid escape at line 1 column 3"},
        {"backslash then end", "\"\\", "EOF while parsing a string at line 1 column 2"},
        {"short hex escape", "\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
        {"bad hex digit", "\"\\u12x4\"", "invalid escape at line 1 column 7"},
        {"lone trailing surrogate", "\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"lone leading surrogate", "\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
        {"leading surrogate then end", "\"\\ud800", "EOF while parsing a string at line 1 column 7"},
        {"leading surrogate then other escape", "\"\\ud800\\n\"", "unexpected end of hex escape at line 1 column 9"},
        {"leading surrogate then BMP escape", "\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"two leading surrogates", "\"\\ud800\\ud800\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"invalid UTF-8 byte", "\"\xff\"", "invalid unicode code point at line 1 column 3"},
        {"UTF-8 encoded surrogate", "\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
        {"overlong UTF-8", "\"\xc0\x80\"", "invalid unicode code point at line 1 column 4"},
        {"invalid UTF-8 after escape", "\"\\n\xe2\x82\"", "invalid unicode code point at line 1 column 6"},
        {"invalid UTF-8 in key", "{\"\xff\":1}", "invalid unicode code point at line 1 column 4"},
    });
}

// Only a line feed starts a new line. In "[1,\r2\rx]" both carriage returns count as ordinary
// bytes, which puts x at column 7; after CR LF the count restarts once. An é takes two bytes, so
// the x after two of them in quotes stands at column 9 and not 7.
TEST(JsonReaderRefuses, PositionsAcrossLines) {
    expect_refusals({
        {"column restarts after LF", "[\n1,\n2\r\n x]", "expected `,` or `]` at line 4 column 2"},
        {"CR alone is a byte of the line", "[1,\r2\rx]", "expected `,` or `]` at line 1 column 7"},
        {"literal on second line", "{\"a\":\r\n  tru }", "expected ident at line 2 column 6"},
        {"end of text on last line", "[1,\n2", "EOF while parsing a list at line 2 column 1"},
        {"end of text after final LF", "{\"a\":\n", "EOF while parsing a value at line 2 column 0"},
        {"multibyte characters count as bytes", "[\"\xc3\xa9\xc3\xa9\" x]", "expected `,` or `]` at line 1 column 9"},
    });
}

// The bracket or brace that would open level 128 is refused at its own position, before anything
// inside it is read.
TEST(JsonReaderNesting, AcceptsDepth127AndRefusesDepth128) {
    // The columns follow from the length of the repeated piece. For objects the 128th brace comes
    // after 127 pieces of 5 bytes: 127 * 5 + 1 = 636. In the mixed text a piece of 6 bytes opens
    // two levels, so level 128 is the brace of the 64th piece: 63 * 6 + 2 = 380.
    expect_refusals({
        {"arrays 128 deep", nested_arrays(128), "recursion limit exceeded at line 1 column 128"},
        {"objects 128 deep", nested_objects(128), "recursion limit exceeded at line 1 column 636"},
        {"arrays 128 deep with spaces", repeated(" [", 128), "recursion limit exceeded at line 1 column 256"},
        {"arrays 128 deep over lines", repeated("[\n", 128), "recursion limit exceeded at line 128 column 1"},
        {"mixed 128 deep", repeated("[{\"k\":", 64), "recursion limit exceeded at line 1 column 380"},
        {"arrays 127 deep unclosed", repeated("[", 127), "EOF while parsing a list at line 1 column 127"},
    });

    const JsonValue arrays = accepted(nested_arrays(127));
    // Points into the tree, which must stay alive for the walk.
    const JsonValue* level = &arrays;
    int depth = 0;
    while (const auto* items = json_array(*level)) {
        ++depth;
        // The innermost array is counted before the loop leaves, which makes the total 127 and not
        // 126.
        if (items->empty()) break;
        ASSERT_EQ(items->size(), 1u) << "at depth " << depth;
        level = &items->front();
    }
    EXPECT_EQ(depth, 127);

    const JsonValue objects = accepted(nested_objects(127));
    level = &objects;
    depth = 0;
    // Ends at the innermost value: it is the number 1, for which json_member returns null. level
    // then still points at it for the checks below.
    while (const JsonValue* inner = json_member(*level, "a")) {
        ++depth;
        level = inner;
    }
    EXPECT_EQ(depth, 127);
    EXPECT_EQ(level->kind, JsonKind::number);
    EXPECT_EQ(level->number, 1.0);

    // Siblings at the limit do not add up: the depth falls back after each one.
    EXPECT_EQ(outcome("[" + nested_arrays(126) + "," + nested_arrays(126) + "]"), "accepted");
}

// Each string is decoded twice, by read_json and as a member handed over by scan_json, and both
// must give the same bytes.
TEST(JsonReaderAccepts, StringsDecoded) {
    struct Case {
        const char* name;
        std::string text;
        std::string decoded;
    };
    const std::vector<Case> cases = {
        {"plain", "\"ws://127.0.0.1:9229/x\"", "ws://127.0.0.1:9229/x"},
        {"empty", "\"\"", ""},
        {"short escapes", "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
        {"escaped slashes", "\"ws:\\/\\/127.0.0.1:9229\\/a\"", "ws://127.0.0.1:9229/a"},
        {"BMP escapes", "\"\\u00e9\\u20AC\"", "\xc3\xa9\xe2\x82\xac"},
        {"escaped NUL", "\"a\\u0000b\"", "a\0b"s},
        {"surrogate pair", "\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80"},
        {"highest code point", "\"\\udbff\\udfff\"", "\xf4\x8f\xbf\xbf"},
        {"raw UTF-8 kept", "\"h\xc3\xa9 \xf0\x9f\x98\x80\"", "h\xc3\xa9 \xf0\x9f\x98\x80"},
        {"DEL is not a control character", "\"\x7f\"", "\x7f"},
        {"escape between raw runs", "\"ab\\ncd\"", "ab\ncd"},
    };
    for (const auto& c : cases) {
        const JsonValue value = accepted(c.text);
        const std::string* s = json_string(value);
        // Asserted, because the next line dereferences the pointer.
        ASSERT_NE(s, nullptr) << "case: " << c.name;
        EXPECT_EQ(*s, c.decoded) << "case: " << c.name;
        // The same string as a member the scan hands over.
        const Handed h = handed("[{\"s\":" + c.text + "}]", {"s"});
        // Guards the indexing below, which needs one element.
        ASSERT_EQ(h.members.size(), 1u) << "case: " << c.name;
        EXPECT_EQ(h.members[0][0], c.decoded) << "case: " << c.name;
    }
}

// Integers become doubles too: 18446744073709551615 rounds to 2 to the 64th, the same value as the
// row after it. Results too small for a double become 0 and are accepted, unlike overflow. A zero
// mantissa makes a huge exponent harmless, so "0e99999999999" is 0 where the same exponent after 1
// is refused.
TEST(JsonReaderAccepts, Numbers) {
    struct Case {
        const char* name;
        const char* text;
        double value;
    };
    const std::vector<Case> cases = {
        {"zero", "0", 0.0},
        {"integer", "9229", 9229.0},
        {"negative fraction", "-12.25", -12.25},
        {"exponent", "1.5e3", 1500.0},
        {"capital exponent with sign", "25E-2", 0.25},
        {"largest u64", "18446744073709551615", 18446744073709551615.0},
        {"integer beyond u64", "18446744073709551616", 18446744073709551616.0},
        {"smallest i64", "-9223372036854775808", -9223372036854775808.0},
        {"largest f64", "1.7976931348623157e308", 1.7976931348623157e308},
        {"underflow to zero", "1e-400", 0.0},
        {"huge exponent of zero", "0e99999999999", 0.0},
        {"huge negative exponent", "1e-99999999999", 0.0},
    };
    for (const auto& c : cases) {
        const JsonValue value = accepted(c.text);
        ASSERT_EQ(value.kind, JsonKind::number) << "case: " << c.name;
        EXPECT_EQ(value.number, c.value) << "case: " << c.name;
    }
    // The sign is tested separately because -0.0 == 0.0 holds, so a plain comparison would not
    // notice a lost minus.
    EXPECT_TRUE(std::signbit(accepted("-0").number));
}

TEST(JsonReaderAccepts, LiteralsAndWhitespace) {
    EXPECT_EQ(accepted("null").kind, JsonKind::null);
    const JsonValue t = accepted(" \t\r\ntrue\r\n");
    EXPECT_EQ(t.kind, JsonKind::boolean);
    EXPECT_TRUE(t.boolean);
    const JsonValue f = accepted("false");
    EXPECT_EQ(f.kind, JsonKind::boolean);
    EXPECT_FALSE(f.boolean);

    // Puts whitespace in each place where JSON allows it around values and commas, and inside an
    // empty array and an empty object.
    const JsonValue list = accepted("\r\n[ 1 ,\n\t\"two\" , [ ] , { } , null ]\n");
    const auto* items = json_array(list);
    ASSERT_NE(items, nullptr);
    // Asserted so that the indexing up to 4 below stays in range.
    ASSERT_EQ(items->size(), 5u);
    EXPECT_EQ((*items)[0].number, 1.0);
    EXPECT_EQ(*json_string((*items)[1]), "two");
    EXPECT_EQ((*items)[2].kind, JsonKind::array);
    EXPECT_EQ((*items)[3].kind, JsonKind::object);
    EXPECT_EQ((*items)[4].kind, JsonKind::null);
}

TEST(JsonReaderAccepts, ObjectMembers) {
    const JsonValue target = accepted(
        "[{\"description\":\"node.js instance\",\"id\":\"1\","
        "\"webSocketDebuggerUrl\":\"ws://127.0.0.1:9229/target-1\"},{\"id\":\"2\"}]");
    const auto* targets = json_array(target);
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->size(), 2u);
    const JsonValue* url = json_member(targets->front(), "webSocketDebuggerUrl");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(*json_string(*url), "ws://127.0.0.1:9229/target-1");
    // Differs from the member's name in letter case alone, so the lookup must fail.
    EXPECT_EQ(json_member(targets->front(), "websocketdebuggerurl"), nullptr);
    EXPECT_EQ(json_member(targets->back(), "webSocketDebuggerUrl"), nullptr);

    // Members stay in text order; of a repeated name the last one counts.
    const JsonValue repeated_key = accepted("{\"a\":1,\"b\":2,\"a\":3}");
    // The tree keeps both members named "a". Choosing between them is left to json_member, which
    // returns the later one, 3.
    ASSERT_EQ(repeated_key.object.size(), 3u);
    EXPECT_EQ(repeated_key.object[0].name, "a");
    EXPECT_EQ(repeated_key.object[1].name, "b");
    EXPECT_EQ(json_member(repeated_key, "a")->number, 3.0);

    // Names are compared after unescaping.
    const JsonValue escaped_name = accepted("{\"a\\u0062\":true}");
    ASSERT_NE(json_member(escaped_name, "ab"), nullptr);
    EXPECT_TRUE(json_member(escaped_name, "ab")->boolean);
}

// On another kind the accessors return null and do not fail or look inside: the list holds the
// string "a", yet json_string gives nothing for the list itself.
TEST(JsonReaderAccessors, RefuseOtherKinds) {
    const JsonValue number = accepted("1");
    const JsonValue list = accepted("[\"a\"]");
    const JsonValue object = accepted("{\"a\":\"b\"}");
    EXPECT_EQ(json_array(number), nullptr);
    EXPECT_EQ(json_array(object), nullptr);
    EXPECT_EQ(json_member(list, "a"), nullptr);
    EXPECT_EQ(json_member(number, "a"), nullptr);
    EXPECT_EQ(json_string(list), nullptr);
    EXPECT_EQ(json_string(object), nullptr);
}

// Three targets as an engine with workers lists them, and the members the program asks for.
TEST(JsonReaderSelects, MembersOfTopLevelElements) {
    // Sets the order of the expected values: the URL comes first and the id second, whichever way
    // round the text has them.
    const std::vector<std::string_view> names = {"webSocketDebuggerUrl", "id"};
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::vector<std::string>> members;
    };
    // For a repeated name the last member decides even when it is no string: "id":"a" followed by
    // "id":7 gives "-", and the reverse order gives the later string. Elements that are no objects
    // are handed over as well, with "-" for each name, so positions in the array are kept.
    const std::vector<Case> cases = {
        {"members in any order, others ignored",
         R"([{"description":"node.js instance","id":"1","webSocketDebuggerUrl":"ws://127.0.0.1:9229/target-1"},{"id":"2"}])",
         {{"ws://127.0.0.1:9229/target-1", "1"}, {"-", "2"}}},
        {"names are case-sensitive", R"([{"websocketdebuggerurl":"ws://h:1/t","ID":"1"}])", {{"-", "-"}}},
        {"of a repeated name the last one counts", R"([{"id":"a","id":"b"},{"id":"a","id":7},{"id":7,"id":"c"}])",
         {{"-", "b"}, {"-", "-"}, {"-", "c"}}},
        {"names compared after unescaping", R"([{"id":"x","id":"y"}])", {{"-", "y"}}},
        {"a value of another kind is none", R"([{"id":1,"webSocketDebuggerUrl":["ws://h:1/t"]},{"id":null}])",
         {{"-", "-"}, {"-", "-"}}},
        {"nested objects are not elements", R"([{"t":{"id":"inner"},"id":"outer"},[{"id":"deeper"}]])",
         {{"-", "outer"}, {"-", "-"}}},
        {"elements that are no objects", R"(["id", 1, null, [], {}])", {{"-", "-"}, {"-", "-"}, {"-", "-"}, {"-", "-"}, {"-", "-"}}},
        {"a long name is not one asked for", "[{\"" + std::string(200, 'i') + "\":\"x\",\"id\":\"1\"}]", {{"-", "1"}}},
        {"empty array", "[]", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handed(c.text, names).members, c.members) << c.name;
    }
    // Not an array: nothing handed over.
    EXPECT_TRUE(handed(R"({"id":"1","webSocketDebuggerUrl":"ws://h:1/t"})", names).members.empty());

    // Once the caller wants no more, later elements are still checked but not handed over.
    const Handed first = handed(R"([{"id":"1"},{"id":"2"},{"id":"3"}])", names, 1);
    // wanted = 1 makes the callback return false on its first call, so the targets with ids 2 and
    // 3 must not appear.
    EXPECT_EQ(first.members, (std::vector<std::vector<std::string>>{{"-", "1"}}));
    bool called_after_stop = false;
    int calls = 0;
    const JsonSelection stop_at_first{names, [&](const JsonElement&) {
        // The first call compares 0 > 0 and leaves the flag false. A second would compare 1 > 0
        // and set it.
        called_after_stop = calls++ > 0;
        return false;
    }};
    // The error stands after the element at which the callback stopped, so finding it shows that
    // the rest of the text is still parsed. x is byte 25: the bracket, two objects of 10 bytes,
    // two commas and a space come before it.
    const auto refused = scan_json(R"([{"id":"1"},{"id":"2"}, x])", stop_at_first);
    // Asserted, since std::get in the next line throws if the text was accepted.
    ASSERT_TRUE(std::holds_alternative<JsonError>(refused));
    EXPECT_EQ(json_error_text(std::get<JsonError>(refused)), "expected value at line 1 column 25");
    EXPECT_FALSE(called_after_stop);
}

// Each view ends before its buffer does, and the next byte would change the result: an x after the
// array, the closing quote, the last hex digit. Reading one byte too far would turn "accepted"
// into trailing characters, or report the cut strings differently.
TEST(JsonReader, ReadsOnlyTheBytesGiven) {
    const std::string buffer = "[1]x";
    EXPECT_EQ(outcome(std::string_view(buffer).substr(0, 3)), "accepted");
    const std::string cut = "\"abc\"";
    EXPECT_EQ(outcome(std::string_view(cut).substr(0, 4)), "EOF while parsing a string at line 1 column 4");
    const std::string hex = "\"\\u00e9\"";
    EXPECT_EQ(outcome(std::string_view(hex).substr(0, 6)), "EOF while parsing a string at line 1 column 6");
}

TEST(JsonReader, ErrorText) {
    // Line comes before column in the initializer; the two differ here, so swapping them would
    // show.
    EXPECT_EQ(json_error_text(JsonError{"expected value", 12, 345}), "expected value at line 12 column 345");
}

}  // namespace
