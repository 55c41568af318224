/*
 * Feeds render_error_report chains of texts and compares the report it returns, mostly as a whole
 * string, so each space and line break counts. The outermost text follows "Error: ", the remaining
 * ones go under "Caused by:", and a trace passed by pointer adds a last section. The tables go
 * from layout to index width to backtrace, and the last test mixes control characters into a
 * cause. The cases share no state, so rows can be added or moved freely.
 */
#include <gtest/gtest.h>

#include "launcher/error_report.h"

namespace {

// The second member stays null, and the expected reports then have no backtrace section; the tests
// that want one pass it as the second argument of render_error_report.
ChainedError chain(std::vector<std::string> links) { return ChainedError{std::move(links), nullptr}; }

struct ReportCase {
    const char* name;
    std::vector<std::string> links;
    const char* expected;
};

TEST(ErrorReport, LayoutByCauseCount) {
    // A single cause is indented by four spaces, two or more also get an index and a colon.
    // Further lines of a cause line up under its first one: "x\ny" as cause 1 becomes "    1: x"
    // and then "y" behind seven spaces.
    const ReportCase cases[] = {
        {"no cause", {"usage: x"}, "Error: usage: x\n"},
        {"one cause, unnumbered",
         {"failed to read inspector targets from http://127.0.0.1:9229/json", "malformed HTTP response from inspector"},
         "Error: failed to read inspector targets from http://127.0.0.1:9229/json\n\nCaused by:\n"
         "    malformed HTTP response from inspector\n"},
        {"two causes, numbered",
         {"outer", "connect to inspector at 127.0.0.1:9229", "Connection refused (os error 111)"},
         "Error: outer\n\nCaused by:\n    0: connect to inspector at 127.0.0.1:9229\n"
         "    1: Connection refused (os error 111)\n"},
        {"outermost with a line break is written as is", {"a\nb", "c"}, "Error: a\nb\n\nCaused by:\n    c\n"},
        {"multi-line single cause", {"outer", "no url: [\n  {}\n]"},
         "Error: outer\n\nCaused by:\n    no url: [\n      {}\n    ]\n"},
        {"multi-line numbered cause", {"outer", "first", "x\ny"},
         "Error: outer\n\nCaused by:\n    0: first\n    1: x\n       y\n"},
        {"trailing line break leaves an indented last line", {"outer", "body\n"},
         "Error: outer\n\nCaused by:\n    body\n    \n"},
        {"trailing line break, numbered", {"outer", "a\n", "b"},
         "Error: outer\n\nCaused by:\n    0: a\n       \n    1: b\n"},
        {"carriage return is not a line break", {"outer", "a\r\nb"},
         "Error: outer\n\nCaused by:\n    a\r\n    b\n"},
        {"empty texts", {"", ""}, "Error: \n\nCaused by:\n    \n"},
    };
    for (const ReportCase& c : cases) {
        EXPECT_EQ(render_error_report(chain(c.links)), c.expected) << c.name;
    }
}

TEST(ErrorReport, ElevenCausesAlignIndexField) {
    std::vector<std::string> links = {"outer"};
    // Eleven causes are numbered 0 to 10, the smallest count that brings a two-digit index; the
    // second line of each shows where continuation lines start.
    for (int i = 0; i < 11; ++i) links.push_back("cause " + std::to_string(i) + "\nmore");
    std::string report = render_error_report(chain(links));
    EXPECT_NE(report.find("\n    0: cause 0\n       more\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\n    9: cause 9\n       more\n"), std::string::npos) << report;
    // The index is right-aligned in five columns: four spaces before 9, three before 10. The cause
    // text therefore starts in the same column, and "more" keeps its seven spaces.
    EXPECT_NE(report.find("\n   10: cause 10\n       more\n"), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("more\n")) << report;
}

TEST(ErrorReport, BacktraceSection) {
    struct Case {
        const char* name;
        std::string rendered;
        const char* expected;
    };
    const Case cases[] = {
        {"heading added, trailing white space trimmed", "   0: f\n             at a.cpp:3\n\n  \n",
         "Error: usage\n\nStack backtrace:\n   0: f\n             at a.cpp:3\n"},
        {"own heading capitalised", "stack backtrace:\n   0: f\n",
         "Error: usage\n\nStack backtrace:\n   0: f\n"},
        {"empty trace still gets the heading", "", "Error: usage\n\nStack backtrace:\n\n"},
    };
    for (const Case& c : cases) {
        // The pointer decides whether there is a section, not the text behind it: an empty string
        // still gives the heading.
        EXPECT_EQ(render_error_report(chain({"usage"}), &c.rendered), c.expected) << c.name;
    }
    // This trace has no line break at its end, yet the report ends with one.
    std::string trace = "   0: f";
    EXPECT_EQ(render_error_report(chain({"outer", "inner"}), &trace),
              "Error: outer\n\nCaused by:\n    inner\n\nStack backtrace:\n   0: f\n");
}

TEST(ErrorReport, ShowsControlsButKeepsTheBodyLines) {
    ChainedError error{{"failed to read inspector targets from http://h:1/json",
                        "no webSocketDebuggerUrl in inspector /json: [\r\n\t{}\r]\x1b]0;T\x07\n"},
                       nullptr};
    EXPECT_EQ(render_error_report(error),
              "Error: failed to read inspector targets from http://h:1/json\n\nCaused by:\n"
              "    no webSocketDebuggerUrl in inspector /json: [\r\n    \t{}\\u000d]\\u001b]0;T\\u0007\n    \n");
}

}  // namespace
