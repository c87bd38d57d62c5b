#include "platform/x11/input/spare_record_x11.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace platform::x11 {

namespace {

constexpr int valuesPerEntry = 5;

Atom recordName(Display* display, SpareRecord& record) {
    if (!record.name) record.name = XInternAtom(display, "_INPUT_HELPER_SPARE_KEYCODES", False);
    return record.name;
}

// Format-32 values travel as longs in Xlib, whatever the size of a long.
std::vector<long> readValues(Display* display, Window window, Atom name, bool& exists) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    exists = false;
    if (XGetWindowProperty(display, window, name, 0, 1 << 20, False, XA_INTEGER, &type, &format,
                           &count, &after, &data) != Success) {
        return {};
    }
    std::vector<long> values;
    if (type == XA_INTEGER && format == 32) {
        exists = true;
        const auto* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

void writeValues(Display* display, Window window, Atom name, const std::vector<long>& values) {
    if (values.empty()) {
        XDeleteProperty(display, window, name);
        return;
    }
    XChangeProperty(display, window, name, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

// A run's owner window is alive while it exists and carries the record's property: a window id
// that the server has handed to another client since is not taken for the run's.
bool isAlive(Display* display, Window owner, Atom name) {
    bool exists = false;
    readValues(display, owner, name, exists);
    return exists;
}

Window ownerWindow(Display* display, SpareRecord& record) {
    if (record.owner) return record.owner;
    XSetWindowAttributes attributes{};
    record.owner = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                                 CopyFromParent, 0, &attributes);
    const long pid = getpid();
    XChangeProperty(display, record.owner, recordName(display, record), XA_INTEGER, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    return record.owner;
}

}  // namespace

void recordLoans(Display* display, SpareRecord& record, const std::vector<KeyBefore>& keys) {
    if (keys.empty()) return;
    const Window owner = ownerWindow(display, record);
    std::vector<long> values;
    for (const KeyBefore& key : keys) {
        const long types = key.types[0] | key.types[1] << 8 | key.types[2] << 16 |
                           static_cast<long>(key.types[3]) << 24;
        values.insert(values.end(), {static_cast<long>(owner), key.keycode, key.explicitComponents,
                                     key.groupInfo, types});
    }
    XChangeProperty(display, DefaultRootWindow(display), recordName(display, record), XA_INTEGER,
                    32, PropModeAppend, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

void forgetLoans(Display* display, SpareRecord& record, const std::vector<KeyCode>& keycodes) {
    if (!record.owner || keycodes.empty()) return;
    const Window root = DefaultRootWindow(display);
    bool exists = false;
    const std::vector<long> values = readValues(display, root, recordName(display, record), exists);
    std::vector<long> kept;
    for (std::size_t i = 0; i + valuesPerEntry <= values.size(); i += valuesPerEntry) {
        const bool ours =
            static_cast<Window>(values[i]) == record.owner &&
            std::find(keycodes.begin(), keycodes.end(), values[i + 1]) != keycodes.end();
        if (!ours) kept.insert(kept.end(), &values[i], &values[i] + valuesPerEntry);
    }
    if (exists) writeValues(display, root, record.name, kept);
}

std::vector<KeyBefore> takeAbandonedLoans(Display* display, SpareRecord& record) {
    const Window root = DefaultRootWindow(display);
    bool exists = false;
    const std::vector<long> values = readValues(display, root, recordName(display, record), exists);
    if (!exists) return {};
    std::vector<long> kept;
    std::vector<KeyBefore> abandoned;
    std::set<KeyCode> seen;
    for (std::size_t i = 0; i + valuesPerEntry <= values.size(); i += valuesPerEntry) {
        const auto owner = static_cast<Window>(values[i]);
        if (owner == record.owner || isAlive(display, owner, record.name)) {
            kept.insert(kept.end(), &values[i], &values[i] + valuesPerEntry);
            continue;
        }
        const long keycode = values[i + 1];
        // A keycode lent twice (by two runs, one after the other) held its first state before.
        if (keycode < 8 || keycode > 255 || !seen.insert(static_cast<KeyCode>(keycode)).second) {
            continue;
        }
        KeyBefore key;
        key.keycode = static_cast<KeyCode>(keycode);
        key.explicitComponents = static_cast<unsigned char>(values[i + 2]);
        key.groupInfo = static_cast<unsigned char>(values[i + 3]);
        for (int group = 0; group < 4; ++group) {
            key.types[group] = static_cast<unsigned char>(values[i + 4] >> (8 * group));
        }
        abandoned.push_back(key);
    }
    writeValues(display, root, record.name, kept);
    return abandoned;
}

}  // namespace platform::x11
