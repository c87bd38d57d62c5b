#include "platform/x11/input/keymap_readers_x11.h"

#include <X11/XKBlib.h>
#include <poll.h>

#include <string>

#include "platform/trace.h"

namespace platform::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// The requests that change the keymap, and those that read it, in the core protocol and XKB.
constexpr unsigned char coreChange = 100;  // ChangeKeyboardMapping
constexpr unsigned char coreRead = 101;    // GetKeyboardMapping
constexpr unsigned char xkbRead = 8;       // GetMap
constexpr unsigned char xkbChange = 9;     // SetMap

constexpr std::size_t reachedKept = 64;

void markFailed(Display*, void* readers) { static_cast<KeymapReaders*>(readers)->failed = true; }

void received(XPointer closure, XRecordInterceptData* data) {
    auto& readers = *reinterpret_cast<KeymapReaders*>(closure);
    if (data->category == XRecordFromClient && data->data_len > 0) {
        const unsigned char major = data->data[0], minor = data->data[1];
        const bool xkb = major == readers.xkbOpcode;
        if (major == coreChange || (xkb && minor == xkbChange)) {
            ++readers.seen;
        } else if (major == coreRead || (xkb && minor == xkbRead)) {
            readers.asking.insert(readers.watched);
            readers.silent.erase(readers.watched);
            if (readers.reached.empty() || readers.reached.back().first < readers.seen) {
                readers.reached.emplace_back(readers.seen, Clock::now());
                if (readers.reached.size() > reachedKept) readers.reached.pop_front();
            }
        }
    }
    XRecordFreeData(data);
}

XRecordRange* rangeOf(unsigned char core, int xkbOpcode, unsigned char xkbMinor, bool extension) {
    XRecordRange* range = XRecordAllocRange();
    if (!range) return nullptr;
    if (extension) {
        range->ext_requests.ext_major.first = static_cast<unsigned char>(xkbOpcode);
        range->ext_requests.ext_major.last = static_cast<unsigned char>(xkbOpcode);
        range->ext_requests.ext_minor.first = xkbMinor;
        range->ext_requests.ext_minor.last = xkbMinor;
    } else {
        range->core_requests.first = core;
        range->core_requests.last = core;
    }
    return range;
}

// Registers the client that owns `resource` for the requests named; false when it cannot be.
bool registerClient(KeymapReaders& readers, XID resource, unsigned char core,
                    unsigned char xkbMinor) {
    XRecordRange* ranges[2] = {rangeOf(core, readers.xkbOpcode, xkbMinor, false),
                               rangeOf(core, readers.xkbOpcode, xkbMinor, true)};
    if (!ranges[0] || !ranges[1]) return false;
    XRecordClientSpec client = resource;
    bool done = false;
    if (!readers.context) {
        readers.context = XRecordCreateContext(readers.control, 0, &client, 1, ranges, 2);
        done = readers.context != 0;
    } else {
        done = XRecordRegisterClients(readers.control, readers.context, 0, &client, 1, ranges, 2);
    }
    XFree(ranges[0]);
    XFree(ranges[1]);
    return done;
}

bool connect(KeymapReaders& readers, const char* displayName, XID own) {
    if (readers.failed) return false;
    if (readers.control) return true;
    readers.failed = true;
    readers.control = XOpenDisplay(displayName);
    readers.data = XOpenDisplay(displayName);
    if (!readers.control || !readers.data) return false;
    XSetIOErrorExitHandler(readers.control, markFailed, &readers);
    XSetIOErrorExitHandler(readers.data, markFailed, &readers);
    int major = 0, minor = 0, event = 0, error = 0;
    if (!XRecordQueryVersion(readers.control, &major, &minor) ||
        !XQueryExtension(readers.control, XkbName, &readers.xkbOpcode, &event, &error) ||
        !registerClient(readers, own, coreChange, xkbChange)) {
        return false;
    }
    XSync(readers.control, False);
    if (!XRecordEnableContextAsync(readers.data, readers.context, received,
                                   reinterpret_cast<XPointer>(&readers))) {
        return false;
    }
    XFlush(readers.data);
    readers.failed = false;
    return true;
}

void takeRecorded(KeymapReaders& readers) {
    if (!readers.failed) XRecordProcessReplies(readers.data);
}

}  // namespace

void watchFocusedClient(KeymapReaders& readers, const char* displayName, XID own,
                        std::uint64_t sent) {
    const bool first = !readers.control;
    if (!connect(readers, displayName, own)) return;
    if (first) readers.seen = sent;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(readers.control, &focus, &revert);
    if (focus == PointerRoot) focus = None;
    if (focus == readers.watched) return;
    takeRecorded(readers);
    if (readers.watched) {
        XRecordClientSpec client = readers.watched;
        XRecordUnregisterClients(readers.control, readers.context, &client, 1);
    }
    readers.watched = None;
    readers.reached.clear();
    if (focus != None && registerClient(readers, focus, coreRead, xkbRead)) {
        readers.watched = focus;
    }
    // The registration is in place before this helper's next change reaches the server.
    XSync(readers.control, False);
    if (tracing()) trace("x11 keymap readers watching window=" + std::to_string(focus));
}

std::optional<Clock::time_point> keymapTakenIn(KeymapReaders& readers, std::uint64_t change,
                                               std::chrono::milliseconds limit) {
    if (readers.failed || !readers.watched || change == 0) return std::nullopt;
    const XID watched = readers.watched;
    const bool silent = readers.silent.count(watched) != 0;
    const Clock::time_point asked = Clock::now();
    const Clock::time_point deadline = asked + (silent ? std::chrono::milliseconds(0) : limit);
    for (;;) {
        takeRecorded(readers);
        if (readers.failed || readers.watched != watched) return std::nullopt;
        for (const auto& [count, when] : readers.reached) {
            if (count < change) continue;
            if (tracing()) {
                const auto waited =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
                trace("x11 keymap taken in change=" + std::to_string(change) +
                      " waited ms=" + std::to_string(waited.count()));
            }
            return when;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd readable{ConnectionNumber(readers.data), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
    if (!silent && !readers.asking.count(watched)) readers.silent.insert(watched);
    if (tracing()) {
        trace("x11 keymap not taken in change=" + std::to_string(change) +
              (silent ? " silent" : " limit ms=" + std::to_string(limit.count())));
    }
    return std::nullopt;
}

}  // namespace platform::x11
