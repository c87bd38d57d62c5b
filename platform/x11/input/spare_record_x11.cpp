/*
 * Shares state between runs of the helper through X properties that hold 32-bit integers. The root
 * window carries the loans and the list of owner windows; a run's own window carries its process
 * id and the keys and buttons it holds. The reads split into an ask and a take send the request
 * first and collect the reply later, so several can be under way at once and share one wait.
 * `registerRun` has to come before `recordHeld`, which does nothing without an owner window.
 */
#include "platform/x11/input/spare_record_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace platform::x11 {

namespace {

constexpr std::size_t fixedValues = 6;  // owner, keycode, explicit, groups, types, count
// The largest keysym count, 252, that `parseLoans` accepts for one loan; a larger one ends the
// parse.
constexpr std::size_t mostKeysyms = 4 * 63;

void internNames(Display* display, SpareRecord& record) {
    // `record.name` stands for all three atoms, so they are asked of the server once per record.
    if (record.name) return;
    record.name = XInternAtom(display, "_INPUT_HELPER_SPARE_KEYCODES", False);
    record.held = XInternAtom(display, "_INPUT_HELPER_HELD", False);
    record.runs = XInternAtom(display, "_INPUT_HELPER_RUNS", False);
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
    // A property of another type still counts as Success but returns no values, so the type is
    // checked before `exists` is set.
    if (type == XA_INTEGER && format == 32) {
        exists = true;
        const auto* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

void writeValues(Display* display, Window window, Atom name, const std::vector<long>& values) {
    // An empty list removes the property, so readers find it absent rather than present with no
    // values.
    if (values.empty()) {
        XDeleteProperty(display, window, name);
        return;
    }
    XChangeProperty(display, window, name, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

// Loans lie end to end, each as long as its own count says: with a count of 2 the first takes 6 +
// 2 values and the next starts at index 8. A null `values` is fine with a `count` of 0, as the
// loop is then not entered.
std::vector<Loan> parseLoans(const uint32_t* values, std::size_t count) {
    std::vector<Loan> loans;
    std::size_t i = 0;
    while (i + fixedValues <= count) {
        const std::size_t keysyms = values[i + 5];
        // Without a believable count the start of the next loan is unknown, so parsing stops and
        // keeps the loans read so far. Testing the limit first also keeps the sum from wrapping
        // where size_t has 32 bits.
        if (keysyms > mostKeysyms || i + fixedValues + keysyms > count) break;  // not ours
        Loan loan;
        loan.owner = values[i];
        const uint32_t keycode = values[i + 1];
        KeyBefore& key = loan.before;
        key.keycode = static_cast<KeyCode>(keycode);
        key.explicitComponents = static_cast<unsigned char>(values[i + 2]);
        key.groupInfo = static_cast<unsigned char>(values[i + 3]);
        for (int group = 0; group < 4; ++group) {
            // One byte per group, lowest first, as `writeLoans` packs them: 0x04030201 gives types
            // 1, 2, 3 and 4.
            key.types[group] = static_cast<unsigned char>(values[i + 4] >> (8 * group));
        }
        key.keysyms.assign(values + i + fixedValues, values + i + fixedValues + keysyms);
        // Tests the full value, because the narrowed one would let 264 pass as keycode 8. A loan
        // out of range is skipped, and the ones after it are still read.
        if (keycode >= 8 && keycode <= 255) loans.push_back(std::move(loan));
        i += fixedValues + keysyms;
    }
    return loans;
}

// Asked through XCB, whose reply carries the request's error: a window that is gone is an answer
// to the question, not a fault for the error handler to report.
RecordRead askProperty(Display* display, Window window, Atom name, uint32_t longest) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(XGetXCBConnection(display), 0, static_cast<xcb_window_t>(window), name,
                         XCB_ATOM_INTEGER, 0, longest);
    return {cookie.sequence, true};
}

// `exists`: the property is there, as the record writes it.
std::vector<uint32_t> takeValues(Display* display, RecordRead read, bool* exists = nullptr) {
    if (exists) *exists = false;
    if (!read.asked) return {};
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(XGetXCBConnection(display), {read.sequence}, &error);
    std::free(error);
    // An error, such as that for a window that is gone, leaves no reply; the caller gets an empty
    // list and `exists` stays false.
    if (!reply) return {};
    std::vector<uint32_t> values;
    if (reply->type == XCB_ATOM_INTEGER && reply->format == 32) {
        if (exists) *exists = true;
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

}  // namespace

void registerRun(Display* display, SpareRecord& record) {
    internNames(display, record);
    if (record.owner) return;
    XSetWindowAttributes attributes{};
    // An InputOnly window must have depth 0 and border width 0, or the server refuses it.
    record.owner = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                                 CopyFromParent, 0, &attributes);
    const long pid = getpid();
    // This property is what `liveRuns` looks for. It is set before the window joins the list, so
    // another run that finds the window there finds it already marked.
    XChangeProperty(display, record.owner, record.name, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const long owner = static_cast<long>(record.owner);
    // The server appends in one step, so two runs that register at the same time both stay in the
    // list, which reading it and writing it back would not ensure.
    XChangeProperty(display, DefaultRootWindow(display), record.runs, XA_INTEGER, 32,
                    PropModeAppend, reinterpret_cast<const unsigned char*>(&owner), 1);
}

RecordRead askLoans(Display* display, SpareRecord& record) {
    internNames(display, record);
    return askProperty(display, DefaultRootWindow(display), record.name, 1 << 20);
}

std::vector<Loan> takeLoans(Display* display, RecordRead read) {
    const std::vector<uint32_t> values = takeValues(display, read);
    return parseLoans(values.data(), values.size());
}

// Replaces the whole record: a loan missing from `loans`, another run's included, is gone from the
// server afterwards.
void writeLoans(Display* display, SpareRecord& record, const std::vector<Loan>& loans) {
    internNames(display, record);
    std::vector<long> values;
    for (const Loan& loan : loans) {
        const KeyBefore& key = loan.before;
        // The last type is widened before its shift, since a value of 128 or more moved up by 24
        // bits does not fit an int.
        const long types = key.types[0] | key.types[1] << 8 | key.types[2] << 16 |
                           static_cast<long>(key.types[3]) << 24;
        values.insert(values.end(),
                      {static_cast<long>(loan.owner), key.keycode, key.explicitComponents,
                       key.groupInfo, types, static_cast<long>(key.keysyms.size())});
        for (KeySym keysym : key.keysyms) values.push_back(static_cast<long>(keysym));
    }
    writeValues(display, DefaultRootWindow(display), record.name, values);
}

// A run's owner window is alive while it exists and carries the record's property: a window id
// that the server has handed to another client since is not taken for the run's.
std::set<Window> liveRuns(Display* display, SpareRecord& record,
                          const std::vector<Window>& owners) {
    internNames(display, record);
    std::vector<std::pair<Window, RecordRead>> asked;
    for (Window owner : owners) {
        // This run's window needs no question, and is counted as live below even when `owners`
        // lacks it. One value is enough to ask for, as only the property's presence matters.
        if (owner != record.owner)
            asked.emplace_back(owner, askProperty(display, owner, record.name, 1));
    }
    std::set<Window> live;
    if (record.owner) live.insert(record.owner);
    for (const auto& [owner, read] : asked) {
        bool exists = false;
        takeValues(display, read, &exists);
        if (exists) live.insert(owner);
    }
    return live;
}

// The list may still name runs that have ended, until `dropRuns` removes them; `liveRuns` tells
// which are alive.
std::vector<Window> otherRuns(Display* display, SpareRecord& record) {
    internNames(display, record);
    bool exists = false;
    std::vector<Window> runs;
    for (long value : readValues(display, DefaultRootWindow(display), record.runs, exists)) {
        const auto owner = static_cast<Window>(value);
        if (owner != record.owner && std::find(runs.begin(), runs.end(), owner) == runs.end()) {
            runs.push_back(owner);
        }
    }
    return runs;
}

RecordRead askRuns(Display* display, SpareRecord& record) {
    internNames(display, record);
    return askProperty(display, DefaultRootWindow(display), record.runs, 1 << 20);
}

void dropRuns(Display* display, SpareRecord& record, RecordRead read,
              const std::set<Window>& gone) {
    const std::vector<uint32_t> values = takeValues(display, read);
    std::vector<long> kept;
    for (uint32_t value : values) {
        if (!gone.count(value)) kept.push_back(static_cast<long>(value));
    }
    // Writes only when something was removed. A failed read gives two empty lists of equal size,
    // so it does not erase the property.
    if (kept.size() != values.size()) {
        writeValues(display, DefaultRootWindow(display), record.runs, kept);
    }
}

void recordHeld(Display* display, SpareRecord& record, const std::vector<KeyCode>& keys,
                const std::vector<unsigned>& buttons) {
    if (!record.owner) return;
    std::vector<long> values;
    // Stored as pairs, 0 before a key and 1 before a button: key 38 and button 1 become 0, 38, 1,
    // 1. Each call replaces the earlier state, and with nothing held the property is deleted.
    for (KeyCode key : keys) values.insert(values.end(), {0, key});
    for (unsigned button : buttons) values.insert(values.end(), {1, static_cast<long>(button)});
    writeValues(display, record.owner, record.held, values);
}

// Merges what the given runs hold without removing duplicates, so a key held by two of them is
// listed twice. An owner whose window is gone adds nothing.
Held heldBy(Display* display, SpareRecord& record, const std::vector<Window>& owners) {
    internNames(display, record);
    std::vector<RecordRead> asked;
    for (Window owner : owners) asked.push_back(askProperty(display, owner, record.held, 1 << 20));
    Held held;
    for (const RecordRead& read : asked) {
        const std::vector<uint32_t> values = takeValues(display, read);
        // Reads whole pairs only, so an odd value at the end is ignored.
        for (std::size_t i = 0; i + 2 <= values.size(); i += 2) {
            if (values[i] == 0 && values[i + 1] >= 8 && values[i + 1] <= 255) {
                held.keys.push_back(static_cast<KeyCode>(values[i + 1]));
            } else if (values[i] == 1 && values[i + 1] > 0) {
                held.buttons.push_back(static_cast<unsigned>(values[i + 1]));
            }
        }
    }
    return held;
}

}  // namespace platform::x11
