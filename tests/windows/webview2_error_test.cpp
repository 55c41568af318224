// The web view layer's failure text: the HRESULT as 0x and eight upper-case
// hex digits, the message quoted and escaped.
#include "window/win32/webview2_error.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(WebView2ErrorText, DescriptionIsQuotedAndEscaped) {
    struct Case {
        HRESULT result;
        const wchar_t* description;
        const char* expected;
    };
    const Case cases[] = {
        {static_cast<HRESULT>(0x80070057), L"The parameter is incorrect.\r\n",
         "WebView2 error: Error { code: HRESULT(0x80070057), message: \"The parameter is incorrect.\" }"},
        {static_cast<HRESULT>(0x8007000E), L"say \"no\" \\ twice\tthen\nstop  \t",
         "WebView2 error: Error { code: HRESULT(0x8007000E), message: \"say \\\"no\\\" \\\\ twice\\tthen\\nstop\" }"},
        {static_cast<HRESULT>(0x00000001), L"bell\x07" L" and \x1B",
         "WebView2 error: Error { code: HRESULT(0x00000001), message: \"bell\\u{7} and \\u{1b}\" }"},
        {static_cast<HRESULT>(0x8000FFFF), L"caf\u00e9 \u2014 ok",
         "WebView2 error: Error { code: HRESULT(0x8000FFFF), message: \"caf\xC3\xA9 \xE2\x80\x94 ok\" }"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(webview2_error_text(c.result, c.description), c.expected) << c.expected;
    }
}

// Without a description the system's text for the result is used; its
// wording varies (and under Wine differs), so only its form is held.
TEST(WebView2ErrorText, SystemMessageWhenNoDescription) {
    const std::regex form(R"(WebView2 error: Error \{ code: HRESULT\(0x8007007E\), message: "[^"\r\n]*[^ "\r\n]" \})");
    const std::string text = webview2_error_text(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    EXPECT_TRUE(std::regex_match(text, form)) << text;
}

TEST(WebView2ErrorText, FailureChainsUnderTheWebViewContext) {
    const ChainedError error = webview2_failure(E_FAIL);
    ASSERT_EQ(error.links.size(), 2u);
    EXPECT_EQ(error.links[0], "failed to create webview (is the WebView2 runtime installed?)");
    EXPECT_EQ(error.links[1].rfind("WebView2 error: Error { code: HRESULT(0x80004005), message: \"", 0), 0u)
        << error.links[1];
}

}  // namespace
