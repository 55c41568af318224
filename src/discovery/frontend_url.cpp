/*
 * Builds the page address the web view opens, by filling in a template from the environment or by
 * adding the WebSocket target to the embedded page's query.
 */
#include "discovery/frontend_url.h"

#include "base/utf8.h"
#include "base/environment.h"

std::string frontend_base_url() { return "http://" + std::string(frontend_scheme) + ".localhost"; }

std::string frontend_url_for(std::string_view ws_target, const std::optional<std::string>& override_template) {
    if (override_template && is_valid_utf8(*override_template)) {
        std::string_view rest = *override_template;
        std::string url;
        // `rest` holds the template text not yet copied, so a "{ws}" inside `ws_target` itself is
        // not expanded again.
        for (std::size_t at; (at = rest.find("{ws}")) != std::string_view::npos;) {
            url.append(rest.substr(0, at));
            url.append(ws_target);
            rest.remove_prefix(at + 4);
        }
        url.append(rest);
        return url;
    }
    std::string url = frontend_base_url();
    url += "/js_app.html?ws=";
    url += ws_target;
    url += "&experiments=true&v8only=true";
    return url;
}

std::string build_frontend_url(std::string_view ws_target) {
    return frontend_url_for(ws_target, environment_variable(frontend_override_variable));
}
