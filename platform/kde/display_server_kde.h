// The KDE backend's one export: the display server that posts through KWin's fake input, types
// what the keyboard layout lacks through the session's IBus, and reads the applications from the
// accessibility bus.
#pragma once

#include "platform/display/display_server.h"

namespace platform::kde {

// A server where the compositor lists KWin's fake input to the helper; otherwise none, with the
// reason when the compositor is KWin and withholds it.
display::Opening openDisplayServer();

}  // namespace platform::kde
