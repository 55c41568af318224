/*
 * Converts the front-end address between its two forms by swapping the prefix; host, path and
 * query stay as they are.
 */
#include "window/start_address.h"

#include "frontend/frontend_scheme.h"

std::string http_form_start_address(std::string_view frontend_url) {
    std::string address(frontend_url);
    std::size_t separator = address.find("://");
    if (separator == std::string::npos || std::string_view(address).substr(0, separator) != frontend_scheme) {
        return address;
    }
    const std::string scheme_prefix = frontend_scheme_prefix();
    std::size_t at = address.find(scheme_prefix);
    address.replace(at, scheme_prefix.size(), frontend_http_prefix());
    return address;
}

std::string scheme_form_start_address(std::string_view frontend_url) {
    const std::string http_prefix = frontend_http_prefix();
    if (!frontend_url.starts_with(http_prefix)) return std::string(frontend_url);
    return frontend_scheme_prefix() + std::string(frontend_url.substr(http_prefix.size()));
}
