// The monitors and the pointer on Linux, as the chosen display server tells them.
#include "platform/linux/servers_linux.h"
#include "platform/screens.h"

namespace platform {

std::vector<Screen> screens() {
    display::DisplayServer* server = linuxos::server();
    return server ? server->screens() : std::vector<Screen>{};
}

std::optional<Point> pointerLocation() {
    display::DisplayServer* server = linuxos::server();
    return server ? server->pointerLocation() : std::nullopt;
}

}  // namespace platform
