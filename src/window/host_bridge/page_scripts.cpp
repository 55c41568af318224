/*
 * Wraps the embedded function body in an async arrow function called at once with the quoted
 * address.
 */
#include "window/host_bridge/page_scripts.h"

#include "window/host_bridge/page_reply.h"

std::string reattach_target_call(std::string_view address) {
    std::string script = "(async (address) => {\n";
    script += follow_reattach_js;
    // The line break keeps a closing line comment in the body from swallowing the brace.
    script += "\n})(";
    script += json_quote(address);
    script += ")";
    return script;
}
