// The custom scheme the web view serves the embedded front-end under, and the
// two forms its addresses take: WebKitGTK registers the scheme itself
// ("devtools://localhost/..."), WebView2 reaches it as a host name under http
// ("http://devtools.localhost/..."). Both window hosts and the front-end's
// address take the name from here.
#pragma once

#include <string>
#include <string_view>

// Ends in a NUL, for the C APIs that register the scheme.
inline constexpr char frontend_scheme[] = "devtools";
inline constexpr std::string_view frontend_host = "localhost";

// "devtools://": how an address under the registered scheme begins.
inline std::string frontend_scheme_prefix() { return std::string(frontend_scheme) + "://"; }

// "http://devtools.": how an address of the scheme reached under http begins.
inline std::string frontend_http_prefix() { return "http://" + std::string(frontend_scheme) + "."; }
