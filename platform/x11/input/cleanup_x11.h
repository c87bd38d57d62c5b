// Nothing stays pressed or rebound: at start-up the leftovers of a run that was killed are
// undone, and this run undoes its own when it ends, by end of input or by a termination signal.
#pragma once

#include "platform/x11/input/display_x11.h"

namespace platform::x11 {

// Loads the keymap, releases what the XTest devices still hold, restores leftover spare
// bindings, and arranges the clean-up at exit.
void prepareSource(EventSource& source);

}  // namespace platform::x11
