// The devtools scheme as WebView2 reaches it: requests under "http://devtools."
// go through WebResourceRequested to serve_devtools_request, and its reply
// becomes the web view's response.
#pragma once

#include <optional>
#include <string>

#include "frontend/devtools_request.h"
#include "frontend/web_view_response.h"
#include "window/win32/com/webview2_abi.h"

// The filter WebResourceRequested is registered with: "http://devtools.*".
std::wstring devtools_resource_filter();

// The request as the handler takes it: address with "http://devtools."
// replaced by "devtools://", method, headers and body. Nothing when a part of
// it cannot be read or is not valid text.
std::optional<DevtoolsRequest> read_web_resource_request(webview2::ICoreWebView2WebResourceRequest* request);

// The web view's response: the body copied into a memory stream (none when
// empty), the status, the reason phrase and the headers text. Null when the
// environment cannot make it.
webview2::ICoreWebView2WebResourceResponse* create_web_resource_response(
    webview2::ICoreWebView2Environment* environment, const WebViewResponse& response);

// Answers one WebResourceRequested event. Requests outside "http://devtools."
// are left to the web view. Under a deferral: a request that cannot be read,
// or a reply the environment cannot turn into a response, gets 400 "Bad Request".
// `webview_id` is handed to the handler, which ignores it.
HRESULT answer_web_resource_request(webview2::ICoreWebView2Environment* environment,
                                    webview2::ICoreWebView2WebResourceRequestedEventArgs* args,
                                    const std::string& webview_id);
