// Watching the client with the keyboard focus take in this helper's changes of the keymap.
//
// A client that answers no pings (xterm, and other Xt and plain Xlib programs) tells nothing of
// how far it has read its events, and a loaded one can fall behind by more than any age: it then
// reads a press on a spare with a binding made after the press. But every client that turns key
// presses into characters asks the server for the new keymap when it handles a change's
// announcement, in the order of its events.
// Through the RECORD extension this helper sees, in the server's order, its own changes and the
// focused client's requests for the keymap. A request after a change shows that the client has
// reached that change's announcement, and with it the presses made just after.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <utility>

namespace platform::x11 {

struct KeymapReaders {
    // Connections of their own, opened on first use: one asks, one receives what is recorded.
    Display* control = nullptr;
    Display* data = nullptr;
    bool failed = false;  // no RECORD extension, or a connection could not be opened
    XRecordContext context = 0;
    int xkbOpcode = 0;
    XID watched = 0;  // the focus window whose client is watched
    // This helper's changes of the keymap the recording has shown, counted on from `sent` when
    // the recording began.
    std::uint64_t seen = 0;
    // When the watched client first asked for the keymap after each count of changes it reached.
    std::deque<std::pair<std::uint64_t, std::chrono::steady_clock::time_point>> reached;
    // Focus windows whose clients let a whole wait pass without asking, and never asked before.
    std::set<XID> silent;
    std::set<XID> asking;
};

// Starts recording, at the first call, this helper's changes of the keymap (those of the
// connection that owns `own`, `sent` of them so far), and the keymap requests of the client whose
// window has the focus now. Made before a change of the keymap is sent, so that the client's
// answer to it is seen.
void watchFocusedClient(KeymapReaders& readers, const char* displayName, XID own,
                        std::uint64_t sent);

// When the watched client first asked for the keymap after this helper's `change`-th change (1
// for the first), waiting for it at most `limit`. Nothing when no client is watched, it has let
// a whole wait pass before without ever asking, or it does not ask in time.
std::optional<std::chrono::steady_clock::time_point> keymapTakenIn(
    KeymapReaders& readers, std::uint64_t change, std::chrono::milliseconds limit);

}  // namespace platform::x11
