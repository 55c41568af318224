#include "window/win32/held_failure.h"

namespace {
// Only the main thread dispatches the window's messages and the web view's callbacks.
bool failure_held = false;
}  // namespace

void hold_internal_failure() { failure_held = true; }

void raise_held_failure() {
    if (!failure_held) return;
    failure_held = false;
    throw InternalFailure{};
}
