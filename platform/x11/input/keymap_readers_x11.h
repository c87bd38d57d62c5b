// Watching the client with the keyboard focus take in changes of the keymap.
//
// A client that answers no pings (xterm, and other Xt and plain Xlib programs) tells nothing of
// how far it has read its events, and a loaded one can fall behind by more than any age: it then
// reads a press on a spare with a binding made after the press. But every client that turns key
// presses into characters asks the server for the new keymap when it handles a change's
// announcement, in the order of its events. Through the RECORD extension this helper sees, in
// the server's order, every client's changes of the keymap and the focused client's requests for
// it. A request after a change shows that the client has reached that change's announcement, and
// with it the presses made just after.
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
    bool recording = false;  // the data connection is receiving
    bool ended = false;      // the end of the last recording has been received
    int xkbOpcode = 0;
    XID clientMask = 0;  // the bits of a resource id that a client chooses
    XID ownBase = 0;     // this helper's connection's resource ids, without those bits
    Window watched = 0;  // the focus window whose client is watched
    XID watchedBase = 0;
    // Every client's changes of the keymap the recording has shown, and this helper's among them,
    // counted on from `sent` when the recording began, each with its place among all of them.
    std::uint64_t changes = 0;
    std::uint64_t own = 0;
    std::deque<std::pair<std::uint64_t, std::uint64_t>> ownPlaces;
    // Marks this helper's connection puts in the recording, to know that everything the server
    // did before them has been received.
    std::uint64_t marksSent = 0;
    std::uint64_t marksSeen = 0;
    unsigned char markKeycode = 0;
    // When the watched client first asked for the keymap after each count of changes it reached.
    std::deque<std::pair<std::uint64_t, std::chrono::steady_clock::time_point>> reached;
    // Focus windows whose clients let a whole wait pass without asking, and never asked before.
    std::set<Window> silent;
    std::set<Window> asking;
};

// Starts recording, at the first call, the changes of the keymap and the keymap requests of the
// client whose window has the focus now; `own` is a resource of this helper's connection, which
// has sent `sent` changes so far. Made before a change of the keymap is sent, so that the
// client's answer to it is seen.
void watchFocusedClient(KeymapReaders& readers, const char* displayName, XID own,
                        std::uint64_t sent);

// Stops recording until the next watch: once every press has been read, nothing more is needed,
// and what would be recorded meanwhile would wait unread on the server.
void stopWatching(KeymapReaders& readers);

// When the watched client first asked for the keymap after this helper's `change`-th change (1
// for the first), waiting for it at most `limit`. Nothing when no client is watched, it has let
// a whole wait pass before without ever asking, or it does not ask in time.
std::optional<std::chrono::steady_clock::time_point> keymapTakenIn(KeymapReaders& readers,
                                                                   std::uint64_t change,
                                                                   std::chrono::milliseconds limit);

// Whether the watched client has asked for the keymap since the latest change by anyone, this
// helper's `sent` changes included, waiting for it until `deadline`. `display` is this helper's
// connection: a mark it puts in the recording shows when every change made before has been seen.
bool everyChangeTakenIn(KeymapReaders& readers, Display* display, std::uint64_t sent,
                        std::chrono::steady_clock::time_point deadline);

}  // namespace platform::x11
