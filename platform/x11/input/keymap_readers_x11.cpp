#include "platform/x11/input/keymap_readers_x11.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XRes.h>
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

constexpr std::size_t placesKept = 64;

void markFailed(Display*, void* readers) { static_cast<KeymapReaders*>(readers)->failed = true; }

template <typename T>
void keep(std::deque<T>& places, T place) {
    places.push_back(place);
    if (places.size() > placesKept) places.pop_front();
}

void received(XPointer closure, XRecordInterceptData* data) {
    auto& readers = *reinterpret_cast<KeymapReaders*>(closure);
    if (data->category == XRecordEndOfData) readers.ended = true;
    if (data->category == XRecordFromClient && data->data_len > 0) {
        const unsigned char major = data->data[0], minor = data->data[1];
        const bool xkb = major == readers.xkbOpcode;
        if (major == coreChange || (xkb && minor == xkbChange)) {
            ++readers.changes;
            if (data->id_base == readers.ownBase) {
                keep(readers.ownPlaces, {++readers.own, readers.changes});
            }
        } else if (major == coreRead && data->id_base == readers.ownBase && data->data_len >= 2 &&
                   data->data[4] == readers.markKeycode && data->data[5] == 1) {
            ++readers.marksSeen;
        } else if ((major == coreRead || (xkb && minor == xkbRead)) && readers.watched &&
                   data->id_base == readers.watchedBase) {
            readers.asking.insert(readers.watched);
            readers.silent.erase(readers.watched);
            if (readers.reached.empty() || readers.reached.back().first < readers.changes) {
                keep(readers.reached, {readers.changes, Clock::now()});
            }
        }
    }
    XRecordFreeData(data);
}

XRecordRange* rangeOf(bool extension, int xkbOpcode) {
    XRecordRange* range = XRecordAllocRange();
    if (!range) return nullptr;
    if (extension) {
        range->ext_requests.ext_major.first = static_cast<unsigned char>(xkbOpcode);
        range->ext_requests.ext_major.last = static_cast<unsigned char>(xkbOpcode);
        range->ext_requests.ext_minor.first = xkbRead;
        range->ext_requests.ext_minor.last = xkbChange;
    } else {
        range->core_requests.first = coreChange;
        range->core_requests.last = coreRead;
    }
    return range;
}

// The resource id bits a client chooses, and the base of the client that owns `own`, from the
// server's list of clients.
bool learnClients(KeymapReaders& readers, XID own) {
    int count = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(readers.control, &count, &clients) || !clients) return false;
    for (int i = 0; i < count; ++i) {
        if ((own & ~clients[i].resource_mask) == clients[i].resource_base) {
            readers.clientMask = clients[i].resource_mask;
            readers.ownBase = clients[i].resource_base;
        }
    }
    XFree(clients);
    return readers.clientMask != 0;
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
        !learnClients(readers, own)) {
        return false;
    }
    XRecordRange* ranges[2] = {rangeOf(false, readers.xkbOpcode), rangeOf(true, readers.xkbOpcode)};
    XRecordClientSpec clients = XRecordAllClients;
    if (ranges[0] && ranges[1]) {
        readers.context = XRecordCreateContext(readers.control, 0, &clients, 1, ranges, 2);
    }
    XFree(ranges[0]);
    XFree(ranges[1]);
    XSync(readers.control, False);
    if (!readers.context) return false;
    readers.failed = false;
    return true;
}

bool startRecording(KeymapReaders& readers) {
    if (readers.recording) return true;
    readers.ended = false;
    if (!XRecordEnableContextAsync(readers.data, readers.context, received,
                                   reinterpret_cast<XPointer>(&readers))) {
        readers.failed = true;
        return false;
    }
    XFlush(readers.data);
    readers.recording = true;
    return true;
}

void takeRecorded(KeymapReaders& readers) {
    if (!readers.failed && readers.recording) XRecordProcessReplies(readers.data);
}

// Takes what has been recorded, waiting for more until `deadline`, until `done` holds.
template <typename Done>
bool waitFor(KeymapReaders& readers, Clock::time_point deadline, Done done) {
    const Window watched = readers.watched;
    for (;;) {
        takeRecorded(readers);
        if (readers.failed || readers.watched != watched) return false;
        if (done()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd readable{ConnectionNumber(readers.data), POLLIN, 0};
        poll(&readable, 1, static_cast<int>((left.count() + 999) / 1000));
    }
}

}  // namespace

void watchFocusedClient(KeymapReaders& readers, const char* displayName, XID own,
                        std::uint64_t sent) {
    if (!connect(readers, displayName, own)) return;
    if (!readers.recording) {
        // This helper's changes are counted on from here; what came before is not asked about.
        readers.own = sent;
        readers.watched = None;
        if (!startRecording(readers)) return;
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(readers.control, &focus, &revert);
    if (focus == PointerRoot) focus = None;
    if (focus == readers.watched) return;
    takeRecorded(readers);
    readers.watched = focus;
    readers.watchedBase = focus & ~readers.clientMask;
    readers.reached.clear();
    if (tracing()) trace("x11 keymap readers watching window=" + std::to_string(focus));
}

void stopWatching(KeymapReaders& readers) {
    if (readers.failed || !readers.recording) return;
    XRecordDisableContext(readers.control, readers.context);
    XSync(readers.control, False);
    // The data connection is free again once the end of the recording has come through it.
    waitFor(readers, Clock::now() + std::chrono::seconds(1), [&] { return readers.ended; });
    if (!readers.ended) {
        readers.failed = true;  // the recording could not be stopped
        if (tracing()) trace("x11 keymap readers lost");
    }
    readers.recording = false;
    readers.watched = None;
    readers.reached.clear();
    readers.ownPlaces.clear();
}

std::optional<Clock::time_point> keymapTakenIn(KeymapReaders& readers, std::uint64_t change,
                                               std::chrono::milliseconds limit) {
    if (readers.failed || !readers.recording || !readers.watched || change == 0) {
        return std::nullopt;
    }
    const Window watched = readers.watched;
    const bool silent = readers.silent.count(watched) != 0;
    const Clock::time_point asked = Clock::now();
    std::optional<Clock::time_point> takenIn;
    waitFor(readers, asked + (silent ? std::chrono::milliseconds(0) : limit), [&] {
        // A change older than those kept stands for the oldest kept: the client asks after each.
        std::uint64_t place = 0;
        for (const auto& [number, at] : readers.ownPlaces) {
            if (number >= change) {
                place = at;
                break;
            }
        }
        if (!place) return false;
        for (const auto& [count, when] : readers.reached) {
            if (count >= place) {
                takenIn = when;
                return true;
            }
        }
        return false;
    });
    if (!takenIn && !silent && !readers.asking.count(watched)) readers.silent.insert(watched);
    if (tracing()) {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
        trace(std::string("x11 keymap ") + (takenIn ? "taken in" : "not taken in") +
              " change=" + std::to_string(change) + " ms=" + std::to_string(waited.count()) +
              (silent ? " silent" : ""));
    }
    return takenIn;
}

bool everyChangeTakenIn(KeymapReaders& readers, Display* display, std::uint64_t sent,
                        Clock::time_point deadline) {
    if (readers.failed || !readers.recording || !readers.watched ||
        readers.silent.count(readers.watched)) {
        return false;
    }
    // The mark: a request for the mapping of the last keycode alone, which nothing else of this
    // helper's asks.
    int minKeycode = 0, maxKeycode = 0, perKeycode = 0;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    readers.markKeycode = static_cast<unsigned char>(maxKeycode);
    if (KeySym* keysyms = XGetKeyboardMapping(display, readers.markKeycode, 1, &perKeycode)) {
        XFree(keysyms);
    }
    const std::uint64_t mark = ++readers.marksSent;
    return waitFor(readers, deadline, [&] {
        return readers.marksSeen >= mark && readers.own >= sent && !readers.reached.empty() &&
               readers.reached.back().first == readers.changes;
    });
}

}  // namespace platform::x11
