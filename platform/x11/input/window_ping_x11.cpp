#include "platform/x11/input/window_ping_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/trace.h"

namespace platform::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// A lost server fails the connection instead of ending the process.
void markFailed(Display*, void* ping) { static_cast<WindowPing*>(ping)->failed = true; }

bool connect(WindowPing& ping, const char* displayName) {
    if (ping.failed) return false;
    if (ping.display) return true;
    ping.display = XOpenDisplay(displayName);
    if (!ping.display) {
        ping.failed = true;
        return false;
    }
    XSetIOErrorExitHandler(ping.display, markFailed, &ping);
    ping.active = XInternAtom(ping.display, "_NET_ACTIVE_WINDOW", False);
    ping.protocols = XInternAtom(ping.display, "WM_PROTOCOLS", False);
    ping.ping = XInternAtom(ping.display, "_NET_WM_PING", False);
    return true;
}

Window activeWindow(WindowPing& ping) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window window = 0;
    if (XGetWindowProperty(ping.display, DefaultRootWindow(ping.display), ping.active, 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        window = static_cast<Window>(*reinterpret_cast<long*>(data));
    }
    if (data) XFree(data);
    return window;
}

bool takesPings(WindowPing& ping, Window window) {
    Atom* atoms = nullptr;
    int count = 0;
    if (!XGetWMProtocols(ping.display, window, &atoms, &count)) return false;
    const bool found = std::find(atoms, atoms + count, ping.ping) != atoms + count;
    XFree(atoms);
    return found;
}

// The window that takes the keyboard's events: the one the window manager names active, or,
// without one, the input focus or its nearest ancestor that takes part in the protocol. The one
// found is kept for its focus window, so that typing into the same window asks no more.
Window focusedWindow(WindowPing& ping) {
    if (const Window active = activeWindow(ping)) return active;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(ping.display, &focus, &revert);
    if (focus != None && focus == ping.focus) return ping.focusPinged;
    const Window root = DefaultRootWindow(ping.display);
    Window window = focus, found = None;
    for (int depth = 0; depth < 32 && window != None && window != PointerRoot && window != root;
         ++depth) {
        if (takesPings(ping, window)) {
            found = window;
            break;
        }
        Window parent = None, top = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(ping.display, window, &top, &parent, &children, &count)) return None;
        if (children) XFree(children);
        window = parent;
    }
    if (found) {
        ping.focus = focus;
        ping.focusPinged = found;
    }
    return found;
}

// The stamp travels as 32 bits, which Xlib may widen with their sign.
std::uint32_t wireStamp(long stamp) { return static_cast<std::uint32_t>(stamp); }

bool isAnswer(const WindowPing& ping, const XEvent& event, Window window) {
    return event.type == ClientMessage && event.xclient.message_type == ping.protocols &&
           static_cast<Atom>(event.xclient.data.l[0]) == ping.ping &&
           wireStamp(event.xclient.data.l[1]) == wireStamp(ping.stamp) &&
           static_cast<Window>(event.xclient.data.l[2]) == window;
}

// The answer goes to the root window, sent for those who watch its substructure (GTK) or its
// structure (Qt) besides the window manager; those events are asked for only while an answer is
// awaited, so that no others pile up in between.
void sendPing(WindowPing& ping, Window window) {
    XSelectInput(ping.display, DefaultRootWindow(ping.display),
                 SubstructureNotifyMask | StructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = ping.protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping.ping);
    // Every run pings the same focused window, and every answer goes to the root where they all
    // listen: a stamp another run could also send would let its answer, to a ping the window
    // handled before this run's presses, pass for this run's. A resource id is the server's to
    // hand out, each connection from a range no other holds, so no two runs send the same one.
    ping.stamp = static_cast<long>(XAllocID(ping.display));
    event.xclient.data.l[1] = ping.stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(ping.display, window, False, NoEventMask, &event);
    XFlush(ping.display);
}

}  // namespace

bool activeWindowCaughtUp(WindowPing& ping, const char* displayName,
                          std::chrono::milliseconds limit) {
    return activeWindowCaughtUp(ping, displayName, PingLimits{limit, limit});
}

bool activeWindowCaughtUp(WindowPing& ping, const char* displayName, PingLimits limits) {
    if (!connect(ping, displayName)) return false;
    const Window window = focusedWindow(ping);
    if (!window || !takesPings(ping, window)) return false;
    ping.pinged = window;
    // This ping's stamp replaces the one sent ahead.
    ping.aheadAwaited = false;
    ping.aheadAnswered = false;
    const bool silent = ping.silent.count(window) != 0;
    const std::chrono::milliseconds limit = silent ? limits.silent : limits.answering;
    const Window root = DefaultRootWindow(ping.display);
    sendPing(ping, window);
    XEvent event{};
    const Clock::time_point sent = Clock::now();
    const Clock::time_point deadline = sent + limit;
    bool answered = false;
    while (!answered) {
        while (!answered && XPending(ping.display)) {
            XNextEvent(ping.display, &event);
            answered = isAnswer(ping, event, window);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (answered || left.count() <= 0) break;
        if (ping.failed) return false;
        pollfd readable{ConnectionNumber(ping.display), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
    XSelectInput(ping.display, root, NoEventMask);
    XSync(ping.display, True);
    if (answered) {
        ping.answering.insert(window);
        ping.silent.erase(window);
    } else if (!silent && limits.answering > limits.silent && !ping.answering.count(window)) {
        // Only a wait longer than a silent window is given tells it apart: a short one tells
        // nothing of a window that is merely busy.
        ping.silent.insert(window);
    }
    if (tracing()) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        // Set against `short`, what a silent window is given, the wait shows how much longer
        // this one took.
        trace(std::string("x11 ping ") + (answered ? "answered" : "unanswered") +
              " ms=" + std::to_string(waited.count()) + " limit=" + std::to_string(limit.count()) +
              " short=" + std::to_string(limits.silent.count()) + (silent ? " silent" : ""));
    }
    return answered;
}

void pingAhead(WindowPing& ping, const char* displayName) {
    // Only windows that have answered are pinged ahead; with none, the focus is not looked up.
    if (ping.answering.empty() || !connect(ping, displayName)) return;
    const Window window = focusedWindow(ping);
    if (!window || !ping.answering.count(window) || !takesPings(ping, window)) return;
    ping.pinged = window;
    sendPing(ping, window);
    ping.aheadSent = Clock::now();
    ping.aheadAwaited = true;
    ping.aheadAnswered = false;
}

bool answeredAheadSince(WindowPing& ping, Clock::time_point since) {
    if (!ping.display || ping.failed || ping.aheadSent < since) return false;
    if (ping.aheadAwaited) {
        XEvent event{};
        while (XPending(ping.display)) {
            XNextEvent(ping.display, &event);
            if (isAnswer(ping, event, ping.pinged)) {
                ping.aheadAwaited = false;
                ping.aheadAnswered = true;
                XSelectInput(ping.display, DefaultRootWindow(ping.display), NoEventMask);
                break;
            }
        }
    }
    if (ping.aheadAnswered && tracing()) trace("x11 ping answered ahead");
    return ping.aheadAnswered;
}

}  // namespace platform::x11
