// The content type of a front-end file, chosen by the extension of its name.
#pragma once

#include <string_view>

// The extension is the text after the last "." of the whole name (a name
// without "." is its own extension). Matched exactly and case-sensitively;
// unknown extensions give "application/octet-stream". The text is constant.
std::string_view content_type_for(std::string_view name);
