// The handler of the web view's requests under the devtools scheme: every
// front-end file comes from the embedded table, anything else is not found.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/header_field.h"

inline constexpr std::string_view devtools_default_document = "js_app.html";

struct RequestHeader {
    std::string name;
    std::string value;
};

// A request as the web view's host layer hands it over. Only the path of the
// address takes part in the answer.
struct DevtoolsRequest {
    std::string method;
    std::string uri;                      // e.g. "devtools://localhost/js_app.html?ws=..."
    std::vector<RequestHeader> headers;
    std::vector<unsigned char> body;
};

// Refers only to constant data, so it stays valid for the whole process.
struct DevtoolsReply {
    std::uint16_t status;                  // 200 or 404
    std::array<HeaderField, 1> headers;    // "content-type" and the content type
    std::span<const unsigned char> body;   // the file's bytes in the table, or "Not Found"
};

// A one-shot callback that takes the reply.
struct DevtoolsResponder {
    void* context;
    void (*respond)(void* context, const DevtoolsReply& reply);
};

// Answers the request and calls the responder exactly once before returning.
// `webview` identifies the asking web view; the answer does not depend on it.
void serve_devtools_request(const void* webview, const DevtoolsRequest& request,
                            DevtoolsResponder responder);

// The reply for a request address: the file named by its path, or not found.
DevtoolsReply answer_devtools_request(std::string_view uri);

// The name looked up for an address: its path (up to "?" or "#") without the
// leading "/"s, or the default document when nothing is left. No decoding.
std::string_view devtools_asset_name(std::string_view uri);

// A reply with one content-type header. A header that is not valid header text
// is a broken invariant: internal failure with the expectation given.
DevtoolsReply make_devtools_reply(std::uint16_t status, std::string_view content_type,
                                  std::span<const unsigned char> body,
                                  std::string_view broken_invariant);
