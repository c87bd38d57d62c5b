// Spare keycodes go back to the keymap while the helper waits for its next request, so that
// other clients find them empty meanwhile.
#pragma once

#include "platform/events.h"

namespace platform::x11 {

// Starts the thread that gives the spares back once their last press has aged.
void startIdleRestore(EventSource& source);

// Tells that thread that spares were pressed. The caller holds the display lock.
void restoreWhenIdle(EventSource& source);

}  // namespace platform::x11
