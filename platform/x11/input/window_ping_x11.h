// Asking the application with the keyboard focus whether it has caught up with its events.
//
// An application that takes part in _NET_WM_PING answers the ping when it handles it, after
// every event the server sent it before: its answer shows that the key presses typed into it
// have all been turned into characters, with the keymap it held for each.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <set>

namespace platform::x11 {

struct WindowPing {
    Display* display = nullptr;  // a connection of its own, opened on first use
    bool failed = false;         // that connection could not be opened
    Atom active = 0;
    Atom protocols = 0;
    Atom ping = 0;
    long stamp = 0;  // the last ping's: a resource id of this connection, which no other run sends
    // The last focus window found without a window manager whose own window or ancestor takes
    // pings, and that window.
    Window focus = 0;
    Window focusPinged = 0;
    // The window last pinged.
    Window pinged = 0;
    // A ping sent ahead of need, whose answer is taken when it is asked for: when it went out,
    // and whether it is still awaited or has been answered.
    std::chrono::steady_clock::time_point aheadSent{};
    bool aheadAwaited = false;
    bool aheadAnswered = false;
    // Windows that have answered a ping of this run.
    std::set<Window> answering;
    // Windows that say they take part but have let a whole wait of `PingLimits::answering`, when
    // it was longer than `PingLimits::silent`, pass unanswered, and have never answered this run.
    std::set<Window> silent;
};

// How long to wait for the answer: `silent` for a window that has been silent, `answering` for
// any other.
struct PingLimits {
    std::chrono::milliseconds silent;
    std::chrono::milliseconds answering;
};

// Pings the active window (without a window manager, the top-level window with the input focus)
// and waits for its answer, at most `limit`. False when there is no such window, it does not take
// part in the protocol, or it does not answer in time.
bool activeWindowCaughtUp(WindowPing& ping, const char* displayName,
                          std::chrono::milliseconds limit);
bool activeWindowCaughtUp(WindowPing& ping, const char* displayName, PingLimits limits);

// Pings the active window without waiting for its answer, so that a later question about events
// sent before now may find it come already.
void pingAhead(WindowPing& ping, const char* displayName);

// Whether the window has answered a ping sent ahead at `since` or later, from what has arrived,
// without waiting.
bool answeredAheadSince(WindowPing& ping, std::chrono::steady_clock::time_point since);

}  // namespace platform::x11
