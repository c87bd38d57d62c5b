// What this helper has lent out of the keymap, written on the X server before each loan, so that
// a run that ends without cleaning up (SIGKILL, a crash) is undone exactly by the next one.
//
// The record is the root window's property _INPUT_HELPER_SPARE_KEYCODES, of type INTEGER and
// format 32, made of entries of five values each:
//   owner    a window of the run that lent the keycode (an unmapped InputOnly window that carries
//            the same property, holding that run's process id); the X server destroys it when
//            that run's connection ends, which tells a live run from a dead one
//   keycode  the keycode lent
//   explicit the key's explicit XKB components before (XkbExplicit*Mask bits)
//   groups   the key's XKB group information before (number of groups and out-of-range rule)
//   types    the key's XKB key type index per group before, group 1 in the lowest byte
// A lent keycode had no keysyms before, so these say all that it held. Entries are appended
// (atomic on the server); a run removes its own once it has given the keycodes back, and the
// start-up of the next run restores and removes those whose owner window is gone. Reading and
// rewriting happen under a server grab, so that two runs on one display do not mix their edits.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace platform::x11 {

struct KeyBefore {
    KeyCode keycode = 0;
    unsigned char explicitComponents = 0;
    unsigned char groupInfo = 0;
    unsigned char types[4] = {0, 0, 0, 0};
};

struct SpareRecord {
    Atom name = 0;
    Window owner = 0;  // created on the first loan
};

// Appends the keys, as lent by this run, to the record on the root window.
void recordLoans(Display* display, SpareRecord& record, const std::vector<KeyBefore>& keys);

// Removes this run's entries for the keycodes from the record.
void forgetLoans(Display* display, SpareRecord& record, const std::vector<KeyCode>& keycodes);

// Takes the entries of runs that are gone out of the record and answers them, for the caller
// to restore. The caller holds a server grab.
std::vector<KeyBefore> takeAbandonedLoans(Display* display, SpareRecord& record);

}  // namespace platform::x11
