// A reply in the form a web view takes it: both window hosts hand this over.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "frontend/devtools_request.h"
#include "frontend/header_field.h"

struct WebViewResponse {
    std::uint16_t status;
    std::string_view reason_phrase;           // constant text
    std::string headers_text;                 // "name: value\n" for each header kept
    std::span<const unsigned char> content;   // the reply's body in place; empty: no content stream
};

// The standard phrase of the status; "OK" for a status that has none.
std::string_view reason_phrase_for(std::uint16_t status);

// One "name: value\n" line per header, in order. A header whose value holds a
// byte other than TAB or 0x20 to 0x7E is left out.
std::string headers_text_for(std::span<const HeaderField> headers);

WebViewResponse web_view_response_for(const DevtoolsReply& reply);

// The answer for a request the host cannot turn into a DevtoolsRequest, or
// whose response the web view cannot build: 400 without headers or content.
WebViewResponse bad_request_web_view_response();
