// The display server that serves this Linux process: the first of the declared order that opens,
// chosen at the first platform call and kept for the process. (The namespace is not `linux`,
// which the GNU dialects of C++ predefine as a macro.)
#pragma once

#include "platform/display/display_server.h"

namespace platform::linuxos {

// Null only when no server in the order opens.
display::DisplayServer* server();

// A server tried before the chosen one found the session's display server and could not serve
// it: the session's applications are that one's, and the chosen server's events reach none of
// them.
bool passedOver();

}  // namespace platform::linuxos
