// The web view layer's failure texts: "WebView2 error: " and a description of
// the failed call with its HRESULT and message.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/chained_error.h"

// "WebView2 error: Error { code: HRESULT(0x8007007E), message: \"...\" }": the
// result as 0x and eight upper-case hex digits; the message is `description`
// when the failing call supplied one, else the system's text for the result,
// without trailing white space, with quotes, backslashes and control
// characters escaped.
std::string webview2_error_text(HRESULT result, std::wstring_view description = {});

// The same for the result of the call that just failed on this thread: takes
// the COM error description the call left behind, if any.
std::string webview2_call_error_text(HRESULT result);

// A wait for the runtime that ended because the thread is quitting.
std::string webview2_cancelled_text();

// The error that ends creation of the web view.
inline constexpr std::string_view create_webview_context = "failed to create webview (is the WebView2 runtime installed?)";

ChainedError webview2_failure(HRESULT result);

// Quoted like a debug string: \" \\ \n \r \t \0 and \u{hex} for other controls.
std::string escaped_message(std::string_view utf8);
