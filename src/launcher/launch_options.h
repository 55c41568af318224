// The command line: `tarnix_inspector [--print-url] [--follow] [--target=TEXT] <inspector-http-addr>`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

inline constexpr const char* usage_text =
    "usage: tarnix_inspector [--print-url] [--follow] [--target=TEXT] <inspector-http-addr e.g. 127.0.0.1:9229>";

struct LaunchOptions {
    bool print_url = false;          // "--print-url" given anywhere
    bool follow = false;             // "--follow" given anywhere: the window re-attaches to new targets
    std::optional<std::string> target_filter;  // TEXT of the last "--target=TEXT"
    std::string inspector_address;   // first argument not starting with "--", exactly as typed
};

// `arguments` excludes the program name. Other "--" arguments and extra
// positional ones are ignored; no positional argument is the usage error.
// An argument that is not valid UTF-8 is refused.
Result<LaunchOptions> parse_launch_options(const std::vector<std::string>& arguments);
