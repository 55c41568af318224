// A header of a reply to the web view, as constant text.
#pragma once

#include <string_view>

struct HeaderField {
    std::string_view name;   // lower case
    std::string_view value;
};

// Only TAB and the bytes 0x20 to 0x7E: a value a web view takes as it is.
bool is_visible_header_value(std::string_view value);

// A non-empty HTTP token in lower case.
bool is_lower_case_header_name(std::string_view name);
