// The address the web view opens: the embedded front-end under the devtools
// scheme, or the TARNIX_INSPECTOR_FRONTEND template with "{ws}" filled in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frontend/frontend_scheme.h"

inline constexpr std::string_view frontend_override_variable = "TARNIX_INSPECTOR_FRONTEND";

// "http://devtools.localhost": where the web view reaches the embedded front-end.
std::string frontend_base_url();

// `text` as a query parameter's value that means exactly `text` once the
// front-end decodes it: every byte that would end the value or the query
// ("&", "#"), change it when decoded ("%", "+") or is not allowed in an
// address (controls, space, quotes, "<>\^`{|}", DEL, every byte of a non-ASCII
// character) is written "%XX" in upper-case hex. Letters, digits and
// "-._~!$'()*,;=:@/?[]" stay, so every address an inspector publishes (host
// or [IPv6], port, a path of letters, digits, "-" and "/") is unchanged.
std::string query_value_encoded(std::string_view text);

// The front-end's address for the inspector target at `ws_address` (its
// WebSocket address without the scheme). The embedded form carries the address
// as the `ws` parameter, or as `wss` when `secure` (a target published as
// "wss://", so the front-end connects with TLS), encoded as above, then
// "&experiments=true&v8only=true". `override_template` is the variable's raw
// value, or nothing when unset; every "{ws}" in it gets the encoded address
// (its scheme is the template's to choose); a value that is not valid UTF-8
// counts as unset.
std::string build_frontend_url(std::string_view ws_address, bool secure,
                               const std::optional<std::string>& override_template);
