#include "launcher/launch_options.h"

#include "base/utf8.h"

namespace {

constexpr std::string_view target_option_prefix = "--target=";

}  // namespace

Result<LaunchOptions> parse_launch_options(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (!is_valid_utf8(arguments[i])) {
            return error_from_message("command-line argument " + std::to_string(i + 1) +
                                      " is not valid Unicode: " + utf8_lossy(arguments[i]));
        }
    }
    LaunchOptions options;
    bool have_address = false;
    for (const std::string& argument : arguments) {
        if (argument == "--print-url") {
            options.print_url = true;
        } else if (argument == "--follow") {
            options.follow = true;
        } else if (argument.starts_with(target_option_prefix)) {
            options.target_filter = argument.substr(target_option_prefix.size());
        } else if (argument.starts_with("--")) {
            continue;
        } else if (!have_address) {
            options.inspector_address = argument;
            have_address = true;
        }
    }
    if (!have_address) return error_from_message(usage_text);
    return options;
}
