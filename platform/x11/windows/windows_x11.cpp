/*
 * Reads and activates client windows on an X server, through the window manager's properties where
 * one runs and through the window tree and input focus where none does. The answer of
 * hasWindowManager is what the other functions take as `managed`, and it picks between these two
 * ways. The property readers turn a missing or mistyped property into an empty result, which the
 * functions above them treat as "not told". Atoms come from one cache, filled on first use of a
 * connection.
 */
#include "platform/x11/windows/windows_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "platform/trace.h"

namespace platform::x11 {

namespace {

// A frame holds a handful of windows; a bound keeps an odd tree from stalling a hit test.
constexpr int maxFrameWindows = 256;

// Interned once per connection: atoms never change while it is open.
struct Atoms {
    // atoms() fills these by position, so their order must follow its `names` array: the seventh,
    // wmState, takes got[6], which is _NET_WM_STATE.
    Atom supportingWmCheck, clientList, clientListStacking, activeWindow, wmPid, wmWindowType,
        wmState, skipTaskbar, typeNormal, typeDialog, wmStateIcccm, gtkApplicationId, utf8String;
    std::vector<Atom> knownTypes;
};

// There is one cache, for the last display asked about. A call with another display refills it,
// and references returned earlier then show the new connection's atoms.
const Atoms& atoms(Display* display) {
    static Display* forDisplay = nullptr;
    static Atoms cached;
    if (forDisplay == display) return cached;
    const char* typeNames[] = {
        "_NET_WM_WINDOW_TYPE_DESKTOP",       "_NET_WM_WINDOW_TYPE_DOCK",
        "_NET_WM_WINDOW_TYPE_TOOLBAR",       "_NET_WM_WINDOW_TYPE_MENU",
        "_NET_WM_WINDOW_TYPE_UTILITY",       "_NET_WM_WINDOW_TYPE_SPLASH",
        "_NET_WM_WINDOW_TYPE_DIALOG",        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
        "_NET_WM_WINDOW_TYPE_TOOLTIP",       "_NET_WM_WINDOW_TYPE_NOTIFICATION",
        "_NET_WM_WINDOW_TYPE_COMBO",         "_NET_WM_WINDOW_TYPE_DND"};
    const char* names[] = {"_NET_SUPPORTING_WM_CHECK",
                           "_NET_CLIENT_LIST",
                           "_NET_CLIENT_LIST_STACKING",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_WM_PID",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "WM_STATE",
                           "_GTK_APPLICATION_ID",
                           "UTF8_STRING"};
    constexpr int count = sizeof names / sizeof names[0];
    constexpr int typeCount = sizeof typeNames / sizeof typeNames[0];
    Atom got[count];
    Atom types[typeCount];
    // Each list is interned as one batch instead of a round trip per name. False creates names the
    // server lacks, so an absent atom does not come back as None.
    XInternAtoms(display, const_cast<char**>(names), count, False, got);
    XInternAtoms(display, const_cast<char**>(typeNames), typeCount, False, types);
    cached = {got[0], got[1], got[2], got[3],  got[4],  got[5],  got[6],
              got[7], got[8], got[9], got[10], got[11], got[12], {types, types + typeCount}};
    forDisplay = display;
    return cached;
}

// Lets unique_ptr release Xlib's memory, so early returns in the readers below need no freeing of
// their own.
struct XFreeDeleter {
    void operator()(void* data) const {
        if (data) XFree(data);
    }
};

// A property's items: 32-bit ones arrive as longs, whatever their size on this machine.
std::vector<unsigned long> longProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    // The length counts 32-bit units, so at most 65536 items are read.
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, type, &actualType, &format,
                           &count, &after, &raw) != Success) {
        return {};
    }
    const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    // When the type differs, the server reports the actual type and sends no items; such a
    // property counts as missing.
    if (!raw || format != 32 || actualType != type) return {};
    const auto* items = reinterpret_cast<const unsigned long*>(raw);
    return {items, items + count};
}

// Takes a property of any type as long as its items are bytes, so both STRING and UTF8_STRING are
// read. The bytes come back unchecked, and may not be valid UTF-8.
std::optional<std::string> textProperty(Display* display, Window window, Atom property) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    // 4096 units of 32 bits: text beyond 16384 bytes is cut off.
    if (XGetWindowProperty(display, window, property, 0, 1 << 12, False, AnyPropertyType,
                           &actualType, &format, &count, &after, &raw) != Success) {
        return std::nullopt;
    }
    const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (!raw || format != 8) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(raw), count);
}

// Asks for zero bytes of the value: the type alone tells, being None when the property does not
// exist.
bool hasProperty(Display* display, Window window, Atom property) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &actualType,
                           &format, &count, &after, &raw) != Success) {
        return false;
    }
    if (raw) XFree(raw);
    return actualType != None;
}

std::optional<Window> singleWindow(Display* display, Window window, Atom property) {
    const std::vector<unsigned long> items = longProperty(display, window, property, XA_WINDOW);
    // A property can be present and hold None, as _NET_ACTIVE_WINDOW does when no window is
    // active; that is nothing too.
    if (items.empty() || items[0] == None) return std::nullopt;
    return static_cast<Window>(items[0]);
}

// The children come in stacking order, bottom first. A window without children gives a null list,
// not a failure.
std::vector<Window> children(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* raw = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &raw, &count)) return {};
    const std::unique_ptr<Window, XFreeDeleter> data(raw);
    return raw ? std::vector<Window>(raw, raw + count) : std::vector<Window>{};
}

// The parent of a root window is None, which is a result here and not a failure; activeWindow
// relies on telling them apart.
std::optional<Window> parentOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* raw = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &raw, &count)) return std::nullopt;
    if (raw) XFree(raw);
    return parent;
}

// Stands in for the window manager's list: the root's children that are on screen, can show
// pixels, and do not set override_redirect, as menus and tooltips do.
std::vector<Window> unmanagedTopLevels(Display* display) {
    std::vector<Window> windows;
    for (Window child : children(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes{};
        // A child may be gone by the time it is asked about; a failed request just leaves it out.
        if (!XGetWindowAttributes(display, child, &attributes)) continue;
        if (attributes.map_state == IsViewable && !attributes.override_redirect &&
            attributes.c_class == InputOutput) {
            windows.push_back(child);
        }
    }
    return windows;
}

// Keeps the order in which the window manager lists the windows; stackingOrder depends on that.
std::vector<Window> managedList(Display* display, Atom list) {
    std::vector<Window> windows;
    for (unsigned long item : longProperty(display, DefaultRootWindow(display), list, XA_WINDOW)) {
        windows.push_back(static_cast<Window>(item));
    }
    return windows;
}

// Whether the window counts as a main one: not transient for another window, not kept off the
// taskbar, and of type normal or dialog or of no known type.
bool isRegular(Display* display, Window window) {
    const Atoms& a = atoms(display);
    Window transientFor = None;
    if (XGetTransientForHint(display, window, &transientFor) && transientFor != None) return false;
    for (unsigned long state : longProperty(display, window, a.wmState, XA_ATOM)) {
        if (state == a.skipTaskbar) return false;
    }
    // The first type this program knows decides; a window without one is a normal window.
    for (unsigned long type : longProperty(display, window, a.wmWindowType, XA_ATOM)) {
        // A window lists its types by preference, perhaps with toolkit-specific ones first. An
        // unknown type followed by DIALOG is regular; UTILITY followed by NORMAL is not, since
        // UTILITY is known and comes first.
        if (std::find(a.knownTypes.begin(), a.knownTypes.end(), type) == a.knownTypes.end()) {
            continue;
        }
        return type == a.typeNormal || type == a.typeDialog;
    }
    return true;
}

// Asks the server itself, through the X-Resource extension, which process owns the connection that
// made the window. It needs no property set by the client, so it serves where windowPid finds no
// usable _NET_WM_PID.
std::optional<int32_t> clientPid(Display* display, Window window) {
    int event = 0, error = 0;
    if (!XResQueryExtension(display, &event, &error)) return std::nullopt;
    XResClientIdSpec wanted{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display, 1, &wanted, &count, &values) != Success) return std::nullopt;
    std::optional<int32_t> pid;
    for (long i = 0; i < count && !pid; ++i) {
        const pid_t found = XResGetClientPid(&values[i]);
        // XResGetClientPid gives -1 for a value that holds no pid.
        if (found > 0) pid = static_cast<int32_t>(found);
    }
    XResClientIdsDestroy(count, values);
    return pid;
}

// A client of another machine (X forwarding) sets its own machine's pid, which names some
// unrelated process here. Without WM_CLIENT_MACHINE the pid is taken on trust.
bool onThisMachine(Display* display, Window window) {
    const std::optional<std::string> machine = textProperty(display, window, XA_WM_CLIENT_MACHINE);
    if (!machine || machine->empty()) return true;
    // Zero-filled and one byte longer than gethostname may use, so the name ends in a null even if
    // it was cut.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return true;
    return *machine == host;
}

}  // namespace

bool hasWindowManager(Display* display) {
    const Atom check = atoms(display).supportingWmCheck;
    const std::optional<Window> wm = singleWindow(display, DefaultRootWindow(display), check);
    // A stale property outlives a window manager that has gone: its window must name itself.
    return wm && singleWindow(display, *wm, check) == wm;
}

// Gives one entry per window, in the order of the list used. Windows whose owner is unknown stay
// in, with an empty pid, and it is up to the caller to drop them.
std::vector<ClientWindow> clientWindows(Display* display, bool managed) {
    const Atoms& a = atoms(display);
    const std::vector<Window> ids =
        managed ? managedList(display, a.clientList) : unmanagedTopLevels(display);
    std::vector<ClientWindow> windows;
    for (Window id : ids) {
        ClientWindow window;
        window.id = id;
        window.pid = windowPid(display, id);
        window.regular = isRegular(display, id);
        XClassHint hint{};
        if (XGetClassHint(display, id, &hint)) {
            if (hint.res_name) window.instance = hint.res_name;
            if (hint.res_class) window.windowClass = hint.res_class;
            // Xlib hands these strings to the caller; they have been copied above, so they are
            // released here.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        window.applicationId = textProperty(display, id, a.gtkApplicationId).value_or("");
        windows.push_back(std::move(window));
    }
    return windows;
}

// Bottom window first either way: _NET_CLIENT_LIST_STACKING and the window tree share that order.
std::vector<Window> stackingOrder(Display* display, bool managed) {
    return managed ? managedList(display, atoms(display).clientListStacking)
                   : unmanagedTopLevels(display);
}

std::optional<Window> activeWindow(Display* display, bool managed) {
    const Window root = DefaultRootWindow(display);
    if (managed) return singleWindow(display, root, atoms(display).activeWindow);
    // A toolkit may focus a hidden child of its window: what counts is the top-level holding it.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // None and PointerRoot are special focus values and not windows, so they must not reach
    // parentOf.
    if (focus == None || focus == PointerRoot || focus == root) return std::nullopt;
    // Climbs until the parent is the root. With focus on C, inside B, inside top-level T, it looks
    // at C, then B, then T, and returns T. Reaching None means the climb ended at a different
    // root, so nothing is returned.
    for (Window window = focus;;) {
        const std::optional<Window> parent = parentOf(display, window);
        if (!parent || *parent == None) return std::nullopt;
        if (*parent == root) return window;
        window = *parent;
    }
}

void activateWindow(Display* display, Window window, bool managed) {
    if (tracing()) {
        char id[24];
        std::snprintf(id, sizeof id, "0x%lx", window);
        trace(std::string("x11 activate window=") + id +
              (managed ? " through the window manager" : " raised and focused, no window manager"));
    }
    const Window root = DefaultRootWindow(display);
    if (managed) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atoms(display).activeWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager: window managers honour it without a timestamp
        event.xclient.data.l[1] = CurrentTime;
        // Sent to the root with these two masks, the message reaches the window manager, which
        // decides whether to act on it; the return of this function does not mean the window is
        // active.
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        // Mapping comes first because X refuses focus to a window that is not viewable.
        XMapRaised(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    XSync(display, False);
}

std::optional<Window> clientWindowAt(Display* display, int x, int y) {
    const Window root = DefaultRootWindow(display);
    int atX = 0, atY = 0;
    Window top = None;
    // Translating from the root to itself leaves the point as it was; the call is made for its
    // last result, the mapped child of the root that contains the point.
    if (!XTranslateCoordinates(display, root, root, x, y, &atX, &atY, &top) || top == None) {
        return std::nullopt;
    }
    // A window manager's frame holds the client somewhere below it, marked by WM_STATE.
    const Atom wmState = atoms(display).wmStateIcccm;
    // The search goes level by level, so the marked window nearest the top is found before
    // anything nested deeper. The top-level itself is looked at first, which covers a client
    // without a frame.
    std::deque<Window> pending{top};
    // Counts the windows examined; once the bound is reached, the top-level is the answer, as when
    // no window is marked.
    for (int looked = 0; !pending.empty() && looked < maxFrameWindows; ++looked) {
        const Window window = pending.front();
        pending.pop_front();
        if (hasProperty(display, window, wmState)) return window;
        for (Window child : children(display, window)) pending.push_back(child);
    }
    return top;  // no window manager: the top-level is the client
}

bool rootHasProperty(Display* display, const char* name) {
    return hasProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False));
}

// Prefers the pid the client wrote on its window and otherwise asks the server through clientPid.
std::optional<int32_t> windowPid(Display* display, Window window) {
    const std::vector<unsigned long> pid =
        longProperty(display, window, atoms(display).wmPid, XA_CARDINAL);
    // The range is checked before narrowing to 32 bits: 0 or 4294967295 is no usable pid and leads
    // to the server's answer. The host comparison comes last, as it costs another request.
    if (!pid.empty() && pid[0] > 0 && pid[0] <= INT32_MAX && onThisMachine(display, window)) {
        return static_cast<int32_t>(pid[0]);
    }
    return clientPid(display, window);
}

}  // namespace platform::x11
