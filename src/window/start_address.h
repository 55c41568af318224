// The address each web view is sent to. The front-end address may name the
// embedded front-end as "http://devtools.<host>/..." or "devtools://<host>/...";
// each web view reaches the scheme in one of the two forms.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view inspector_window_title = "tarnix \xE2\x80\x94 script inspector";

// WebView2 serves the scheme under "http://devtools.*": when the text before
// the first "://" is exactly "devtools", the first "devtools://" becomes
// "http://devtools."; any other address is unchanged.
std::string http_form_start_address(std::string_view frontend_url);

// WebKitGTK serves a registered "devtools" URI scheme: an address beginning
// "http://devtools." gets "devtools://" in its place; any other is unchanged.
std::string scheme_form_start_address(std::string_view frontend_url);
