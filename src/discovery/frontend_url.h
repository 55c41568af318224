// The address the web view opens: the embedded front-end under the devtools
// scheme, or the TARNIX_INSPECTOR_FRONTEND template with "{ws}" filled in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The custom scheme the web view serves the embedded front-end under.
inline constexpr std::string_view frontend_scheme = "devtools";
inline constexpr std::string_view frontend_override_variable = "TARNIX_INSPECTOR_FRONTEND";

// "http://{scheme}.localhost": where the web view reaches the embedded front-end.
std::string frontend_base_url();

// `override_template` is the variable's raw value, or nothing when unset; a
// value that is not valid UTF-8 counts as unset.
std::string frontend_url_for(std::string_view ws_target, const std::optional<std::string>& override_template);

// Reads the environment now.
std::string build_frontend_url(std::string_view ws_target);
