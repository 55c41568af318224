// An internal failure raised inside a window procedure or a COM callback must
// not unwind through the system's frames: the callback catches it and holds it,
// and the message loop raises it again once DispatchMessageW has returned.
#pragma once

#include "base/internal_failure.h"

// Remembers that a failure was caught inside a dispatch (its notice is written).
void hold_internal_failure();

// Throws the held InternalFailure, if any, and forgets it. Called by the loops
// after each dispatched message.
void raise_held_failure();

// Runs `body` and holds an InternalFailure it raises; returns whether it ran
// to its end.
template <class Body>
bool run_holding_failure(Body&& body) {
    try {
        body();
        return true;
    } catch (const InternalFailure&) {
        hold_internal_failure();
        return false;
    }
}
