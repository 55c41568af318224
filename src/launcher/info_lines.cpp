#include "launcher/info_lines.h"

#include "base/printable_text.h"

std::string address_lines(const std::string& ws_target, const std::string& frontend_url) {
    // Both come from the inspector's reply: one line each, nothing the terminal obeys.
    return "tarnix_inspector: ws target  = " + escape_control_characters(ws_target, LineBreaks::escape) + "\n" +
           "tarnix_inspector: devtools   = " + escape_control_characters(frontend_url, LineBreaks::escape) + "\n";
}

std::string startup_lines(const std::string& ws_target, const std::string& frontend_url) {
    return address_lines(ws_target, frontend_url) +
           "tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)\n";
}
