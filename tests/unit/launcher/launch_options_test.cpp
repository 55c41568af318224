/*
 * Runs argument lists through parse_launch_options and checks the options or the error that come
 * back. An argument starting with "--" is taken as a flag, and ignored when unknown; the first
 * other argument is the inspector address, wherever it stands. Without an address parsing fails
 * with the usage text, and an argument that is not valid Unicode fails it with a message of its
 * own.
 */
#include <gtest/gtest.h>

#include "launcher/launch_options.h"

namespace {

struct GrammarCase {
    std::vector<std::string> arguments;
    bool ok;
    bool print_url;
    const char* address;
};

// Quotes each argument so that an empty one or one with outer spaces can be told apart in a
// failure message.
std::string describe(const std::vector<std::string>& arguments) {
    std::string text = "[";
    for (const std::string& a : arguments) text += "\"" + a + "\" ";
    return text + "]";
}

TEST(LaunchOptions, ArgumentGrammar) {
    // Only a double dash makes a flag, so "-p", "-" and even an empty string are taken as the
    // address, and a later argument does not replace it. Flags are matched exactly, including
    // case, and the address is kept untrimmed.
    const GrammarCase cases[] = {
        {{}, false, false, ""},
        {{"--print-url"}, false, false, ""},
        {{"--print-url", "--verbose", "--"}, false, false, ""},
        {{"127.0.0.1:9229"}, true, false, "127.0.0.1:9229"},
        {{"--print-url", "127.0.0.1:9229"}, true, true, "127.0.0.1:9229"},
        {{"127.0.0.1:9229", "--print-url"}, true, true, "127.0.0.1:9229"},
        {{"--print-url", "a", "--print-url"}, true, true, "a"},
        {{"--verbose", "127.0.0.1:9229"}, true, false, "127.0.0.1:9229"},
        {{"-p", "127.0.0.1:9229"}, true, false, "-p"},
        {{"a", "b"}, true, false, "a"},
        {{"", "127.0.0.1:9229"}, true, false, ""},
        {{"-", "x"}, true, false, "-"},
        {{"--Print-Url", "127.0.0.1:9229"}, true, false, "127.0.0.1:9229"},
        {{"--PRINT-URL", "--print-url=1", "h:1"}, true, false, "h:1"},
        {{"--", "h:1"}, true, false, "h:1"},
        {{" 127.0.0.1:9229 "}, true, false, " 127.0.0.1:9229 "},
        {{"h\xC3\xA9:1"}, true, false, "h\xC3\xA9:1"},
    };
    for (const GrammarCase& c : cases) {
        Result<LaunchOptions> parsed = parse_launch_options(c.arguments);
        ASSERT_EQ(parsed.ok(), c.ok) << describe(c.arguments);
        if (c.ok) {
            EXPECT_EQ(parsed.value().print_url, c.print_url) << describe(c.arguments);
            EXPECT_EQ(parsed.value().inspector_address, c.address) << describe(c.arguments);
        } else {
            // The usage text must be the only link; with a second one the report would gain a
            // "Caused by:" section.
            EXPECT_EQ(parsed.error().links, std::vector<std::string>{usage_text}) << describe(c.arguments);
        }
    }
}

TEST(LaunchOptions, FollowAndTarget) {
    struct Case {
        std::vector<std::string> arguments;
        bool follow;
        std::optional<std::string> target;
        const char* address;
    };
    // The filter is whatever follows the first "=", so "--target=a b=c" gives "a b=c". An empty
    // filter differs from none, and the last one given wins. Without "=" the flag is ignored and
    // takes no value: in "--target worker h:1" the address becomes "worker".
    const Case cases[] = {
        {{"h:1"}, false, std::nullopt, "h:1"},
        {{"--follow", "h:1"}, true, std::nullopt, "h:1"},
        {{"h:1", "--follow"}, true, std::nullopt, "h:1"},
        {{"--Follow", "--follow=1", "h:1"}, false, std::nullopt, "h:1"},
        {{"--target=worker", "h:1"}, false, "worker", "h:1"},
        {{"h:1", "--target=a b=c"}, false, "a b=c", "h:1"},
        {{"--target=", "h:1"}, false, "", "h:1"},
        {{"--target=first", "--target=second", "h:1"}, false, "second", "h:1"},
        {{"--target", "h:1"}, false, std::nullopt, "h:1"},
        {{"--target", "worker", "h:1"}, false, std::nullopt, "worker"},
        {{"--print-url", "--follow", "--target=x", "h:1"}, true, "x", "h:1"},
    };
    for (const Case& c : cases) {
        Result<LaunchOptions> parsed = parse_launch_options(c.arguments);
        ASSERT_TRUE(parsed.ok()) << describe(c.arguments);
        EXPECT_EQ(parsed.value().follow, c.follow) << describe(c.arguments);
        EXPECT_EQ(parsed.value().target_filter, c.target) << describe(c.arguments);
        EXPECT_EQ(parsed.value().inspector_address, c.address) << describe(c.arguments);
    }
    EXPECT_FALSE(parse_launch_options({"--follow", "--target=x"}).ok());
}

TEST(LaunchOptions, RefusesArgumentThatIsNotUnicode) {
    // "\xED\xA0\x80" is how an unpaired UTF-16 surrogate arrives from Windows.
    for (const std::string& bad : {std::string("\xED\xA0\x80"), std::string("ab\xFF"), std::string("\xC0\xAF")}) {
        // The bad argument stands second, and the message counts from one, hence "argument 2"
        // below.
        Result<LaunchOptions> parsed = parse_launch_options({"--print-url", bad});
        ASSERT_FALSE(parsed.ok());
        ASSERT_EQ(parsed.error().links.size(), 1u);
        EXPECT_TRUE(parsed.error().links[0].starts_with("command-line argument 2 is not valid Unicode: "))
            << parsed.error().links[0];
    }
    // Refused even where the argument would have been ignored.
    EXPECT_FALSE(parse_launch_options({"h:1", "--\xFF"}).ok());
}

}  // namespace
