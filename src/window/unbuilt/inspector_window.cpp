// Platforms whose window host does not exist yet: the start-up sequence still
// gets an honest error instead of silently doing nothing.
#include "window/inspector_window.h"

#include "launcher/internal_failure.h"

Result<InspectorUi> open_inspector_window(const std::string&) {
    return wrap_error(error_from_message("not built on this platform yet"), "failed to create inspector window");
}

void run_inspector_event_loop(InspectorUi) {
    internal_failure("an inspector window exists before its event loop runs");
}
