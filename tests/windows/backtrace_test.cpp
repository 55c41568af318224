/*
 * Checks stack capture and its text form on the running test's own stack. Helpers that must not be
 * inlined put a known number of frames there and hand a Backtrace back by value. The tests then
 * compare the return addresses of two captures, or pass one to render_backtrace and examine the
 * text line by line. Where a real stack would not give the needed addresses, the frame list is
 * edited or filled by hand.
 */
#include "base/backtrace.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[gnu::noinline]] Backtrace capture_here(int skip) {
    Backtrace backtrace = capture_backtrace(skip);
    asm volatile("");  // keeps the call from becoming a tail call
    return backtrace;
}

// Each level of recursion adds one frame, so a capture at depth 100 holds 100 more than one at
// depth 0. The asm statement after the recursive call keeps that true: turned into a tail call or
// a loop, the levels would share a frame.
[[gnu::noinline]] Backtrace capture_at_depth(int depth) {
    if (depth == 0) return capture_here(0);
    Backtrace backtrace = capture_at_depth(depth - 1);
    asm volatile("");
    return backtrace;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

[[gnu::noinline]] Backtrace capture_through_caller(int skip) {
    Backtrace backtrace = capture_here(skip);  // one call site for every skip
    asm volatile("");
    return backtrace;
}

TEST(Win32Backtrace, SkipLeavesOutCallersFrames) {
    const Backtrace whole = capture_through_caller(0);
    const Backtrace skipped = capture_through_caller(1);

    // whole: capture_here, capture_through_caller, this test, ...
    // skipped: capture_through_caller, this test (another call site), ...
    ASSERT_GE(whole.frames.size(), 4u);
    // With one frame left out, index i of the shorter list matches index i + 1 of the longer. Only
    // this test's own frame differs, since its two calls return to different addresses.
    ASSERT_EQ(skipped.frames.size(), whole.frames.size() - 1);
    EXPECT_EQ(skipped.frames[0], whole.frames[1]);
    EXPECT_NE(skipped.frames[1], whole.frames[2]);
    for (std::size_t i = 2; i < skipped.frames.size(); ++i) {
        EXPECT_EQ(skipped.frames[i], whole.frames[i + 1]) << "frame " << i;
    }
}

TEST(Win32Backtrace, StackEndsAtAZeroReturnAddress) {
    const Backtrace backtrace = capture_here(0);
    for (std::uintptr_t frame : backtrace.frames) EXPECT_NE(frame, 0u);
}

TEST(Win32Backtrace, DeepStacksAreNotCutAtOneBatch) {
    const Backtrace shallow = capture_at_depth(0);
    const Backtrace deep = capture_at_depth(100);
    EXPECT_EQ(deep.frames.size(), shallow.frames.size() + 100);
}

TEST(Win32Backtrace, RenderingKeepsItsLayout) {
    const Backtrace backtrace = capture_here(0);
    const std::string text = render_backtrace(backtrace);
    SCOPED_TRACE(text);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.back(), '\n');

    // The index is right-aligned in four columns, so "  12: name" is entry 12 and its name starts
    // after six characters, as inlined names do. Because \S must follow the six spaces, a position
    // line with its thirteen is not taken for an inlined name.
    const std::regex entry(R"(^( {3}[0-9]| {2}[0-9]{2}| [0-9]{3}|[0-9]{4}): \S.*$)");
    const std::regex inlined(R"(^ {6}\S.*$)");
    const std::regex location(R"(^ {13}at .+:[0-9]+(:[0-9]+)?$)");
    int next_index = 0;
    std::string previous = "start";
    for (const std::string& line : lines_of(text)) {
        if (std::regex_match(line, entry)) {
            EXPECT_EQ(std::stoi(line.substr(0, 4)), next_index) << line;
            ++next_index;
            previous = "name";
        } else if (std::regex_match(line, inlined)) {
            EXPECT_NE(previous, "start") << line;
            previous = "name";
        } else if (std::regex_match(line, location)) {
            EXPECT_EQ(previous, "name") << "a position follows its name: " << line;
            previous = "location";
        } else {
            ADD_FAILURE() << "line out of layout: [" << line << "]";
        }
    }
    // One entry per frame (none of these has address 0).
    EXPECT_EQ(next_index, static_cast<int>(backtrace.frames.size()));
}

// Microsoft's dbghelp cannot read MinGW's DWARF (Wine's can): when the first
// frame resolves at all it must be the function that captured.
TEST(Win32Backtrace, FirstEntryIsTheCapturingFunction) {
    const std::string text = render_backtrace(capture_here(0));
    const std::string first = lines_of(text).at(0);
    if (first == "   0: <unknown>") GTEST_SKIP() << "no symbols for this program here";
    EXPECT_NE(first.find("capture_here"), std::string::npos) << text;
}

TEST(Win32Backtrace, FramesWithoutAddressAreSkipped) {
    Backtrace backtrace = capture_here(0);
    backtrace.frames.resize(2);
    // The list becomes first, 0, second. The zero must use up no number, so the second real frame
    // is printed as 1 and no 2 appears.
    backtrace.frames.insert(backtrace.frames.begin() + 1, 0);
    const std::string text = render_backtrace(backtrace);
    EXPECT_NE(text.find("   0: "), std::string::npos) << text;
    EXPECT_NE(text.find("   1: "), std::string::npos) << text;
    EXPECT_EQ(text.find("   2: "), std::string::npos) << text;
}

TEST(Win32Backtrace, UnresolvableAddressIsUnknown) {
    Backtrace backtrace;
    backtrace.frames.push_back(0x10);  // nothing is mapped there
    EXPECT_EQ(render_backtrace(backtrace), "   0: <unknown>\n");
}

}  // namespace
