#include "platform/linux/servers_linux.h"

#include <iterator>
#include <memory>
#include <string>

#include "platform/gnome/display_server_gnome.h"
#include "platform/kde/display_server_kde.h"
#include "platform/trace.h"
#include "platform/wayland/display_server_wayland.h"
#include "platform/x11/display_server_x11.h"

namespace platform::linuxos {

namespace {

// The display servers in the order they are tried. Wayland first: a Wayland session usually runs
// an X server too, whose events would reach only the applications on it. GNOME before the
// wlroots compositors: mutter answers on WAYLAND_DISPLAY too, without their virtual devices, and
// only its remote-desktop service on the session bus tells it apart. KWin next, before them too:
// it has no virtual devices either, and its fake input, which it lists only to the clients its
// desktop entries name, is what tells it apart. The desktop portal's remote
// desktop after them: its backend asks the user for every session that has no kept consent,
// which mutter's own interface and the wlroots devices never do; and a portal answers for a
// remote desktop even where its backend cannot start one (xdg-desktop-portal falls back to any
// installed backend that names the interface), so a compositor that serves the helper itself
// comes first; in an X session XTest reaches everything without asking, and the portal is not
// tried. It serves where mutter's interface is hidden from the helper (a sandbox that lets
// through only the portal) or refuses a session, and on other desktops whose portal backend
// offers remote desktops. X11 last, as the last resort, which serves also without a display.
struct Candidate {
    display::OpenDisplayServer open;
    // The server reaches the session's applications through the session's own compositor, even
    // where a server before it found that compositor and could not serve it.
    bool throughTheCompositor;
};
constexpr Candidate order[] = {
    {gnome::openDisplayServer, false},
    {kde::openDisplayServer, false},
    {wayland::openDisplayServer, false},
    {gnome::openPortalDisplayServer, true},
    {x11::openDisplayServer, false},
};

struct Choice {
    std::unique_ptr<display::DisplayServer> server;
    bool passedOver = false;
};

// The choice is traced when there was one to make: when a server before the chosen one said why
// it could not serve, or when the chosen one is not the last resort.
void traceChoice(const display::DisplayServer& server, bool last, const std::string& refusal) {
    if (!tracing() || (last && refusal.empty())) return;
    std::string line = "session " + std::string(server.name());
    if (!refusal.empty()) line += ": " + refusal;
    trace(line);
}

Choice choose() {
    Choice choice;
    std::string refusal;
    for (std::size_t i = 0; i < std::size(order); ++i) {
        display::Opening opening = order[i].open();
        if (opening.server) {
            traceChoice(*opening.server, i + 1 == std::size(order), refusal);
            choice.server = std::move(opening.server);
            if (order[i].throughTheCompositor) choice.passedOver = false;
            return choice;
        }
        if (!opening.refusal.empty()) {
            choice.passedOver = true;
            if (refusal.empty()) refusal = std::move(opening.refusal);
        }
    }
    return choice;
}

const Choice& chosen() {
    static const Choice choice = choose();
    return choice;
}

}  // namespace

display::DisplayServer* server() { return chosen().server.get(); }

bool passedOver() { return chosen().passedOver; }

}  // namespace platform::linuxos
