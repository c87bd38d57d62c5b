// What this helper has lent out of the keymap, and which keys and buttons it holds, kept on the
// X server, so that a run that ends without cleaning up (SIGKILL, a crash) is undone exactly by
// the next one, and so that runs on one display never take each other's keys.
//
// Each run has an owner window: an unmapped InputOnly window carrying the property
// _INPUT_HELPER_SPARE_KEYCODES with that run's process id. The X server destroys it when the run's
// connection ends, which tells a live run from a dead one. The root window's _INPUT_HELPER_RUNS
// lists the owner windows of the runs started on the display.
//
// The loans are the root window's property _INPUT_HELPER_SPARE_KEYCODES, of type INTEGER and
// format 32, made of one entry per lent keycode:
//   owner    the owner window of the run that lent the keycode
//   keycode  the keycode lent
//   explicit the key's explicit XKB components before (XkbExplicit*Mask bits)
//   groups   the key's XKB group information before (number of groups and out-of-range rule)
//   types    the key's XKB key type index per group before, group 1 in the lowest byte
//   count    how many keysyms it had before (none for an empty key)
//   keysyms  those keysyms, as XKB lays them out: each group's levels in turn
// A keycode is claimed in the record in the same server grab in which the run finds it free (no
// keysyms, or the keysyms of a key it borrows, and nobody's entry) and binds it; a run removes its
// entry in the grab in which it gives the key back, and the start-up of the next run restores and
// removes those whose owner is gone.
//
// The keys and buttons a run holds are its owner window's _INPUT_HELPER_HELD: pairs of a kind
// (0 a keycode, 1 a button) and its number, written before each press and after each release.
#pragma once

#include <X11/Xlib.h>

#include <set>
#include <vector>

namespace platform::x11 {

struct KeyBefore {
    KeyCode keycode = 0;
    unsigned char explicitComponents = 0;
    unsigned char groupInfo = 0;
    unsigned char types[4] = {0, 0, 0, 0};
    std::vector<KeySym> keysyms;  // none for a key that was empty
};

struct Loan {
    Window owner = 0;
    KeyBefore before;
};

struct SpareRecord {
    Atom name = 0;
    Atom held = 0;
    Atom runs = 0;
    Window owner = 0;  // this run's, made at start-up
};

// Makes this run's owner window and adds it to the list of runs.
void registerRun(Display* display, SpareRecord& record);

// The record, read in two halves so that its reply travels with the keymap's in one round trip:
// ask, then make the other request, then take.
struct RecordRead {
    unsigned sequence = 0;
    bool asked = false;
};
RecordRead askLoans(Display* display, SpareRecord& record);
std::vector<Loan> takeLoans(Display* display, RecordRead read);
// Replaces the record; an empty one is removed.
void writeLoans(Display* display, SpareRecord& record, const std::vector<Loan>& loans);

// Which of the owner windows still belong to live runs, this run's included, asked together in
// one round trip. A window that is gone is the expected answer for a dead run, and its error is
// taken here rather than reported as a fault.
std::set<Window> liveRuns(Display* display, SpareRecord& record, const std::vector<Window>& owners);

// The owners of the runs listed on the display, this one's left out.
std::vector<Window> otherRuns(Display* display, SpareRecord& record);
// Takes the runs that are gone off the list, read as the record is. The caller holds a server
// grab.
RecordRead askRuns(Display* display, SpareRecord& record);
void dropRuns(Display* display, SpareRecord& record, RecordRead read, const std::set<Window>& gone);

// What this run holds, written on its owner window (no round trip).
struct Held {
    std::vector<KeyCode> keys;
    std::vector<unsigned> buttons;
};
void recordHeld(Display* display, SpareRecord& record, const std::vector<KeyCode>& keys,
                const std::vector<unsigned>& buttons);
// What the runs hold together, read from their owner windows in one round trip; a run that has
// gone meanwhile holds nothing.
Held heldBy(Display* display, SpareRecord& record, const std::vector<Window>& owners);

}  // namespace platform::x11
