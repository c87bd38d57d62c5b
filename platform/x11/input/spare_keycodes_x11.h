// Keycodes without keysyms, lent to the keysyms the keymap lacks. Each spare carries two keysyms,
// the second reached with Shift; its bindings stay as a cache from one request to the next and
// are given back once the helper has been idle.
//
// A four-level key type, with the second pair reached through the level-3 modifier
// (ISO_Level3_Shift), would carry twice as many; it was tried, and Chromium, on a machine loaded
// with other tests, lost every character typed through spares part of the way into a long text
// in 2 full test runs of 3 (two levels: none in 3).
//
// Two races decide when a spare may be pressed and rebound. A client turns a keycode into a
// keysym only when it processes the event, with the mapping it holds then, so
//  - a level rebound too soon after its press is read with the new keysym: a level is rebound
//    once the focused window has answered a ping sent after the press, or, for a window that
//    answers none, once the press is `spareReuseAge` old and as long after its client asked for
//    the keymap of the press;
//  - a press that comes before the client has taken in a new binding is read with the old one
//    (or with none): a new binding is pressed only once the focused client has asked for the
//    keymap since, or, when it has not been seen to, `spareSettleTime` after it was made.
// The bindings a chunk of text needs are made together, in one change of the keymap, before its
// first character is typed, so that the characters already bound are typed while they settle.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/x11/input/keymap_readers_x11.h"
#include "platform/x11/input/spare_record_x11.h"
#include "platform/x11/input/window_ping_x11.h"

namespace platform::x11 {

struct Keymap;

using SpareClock = std::chrono::steady_clock;

// Found with bench/x11_reuse_age.py against a GTK text view, typing 60 distinct characters
// outside the keymap: with 17 busy processes on 15 cores, 40 ms garbled 5 rounds of 8 and 60 ms
// none; with 30, 60 ms garbled 1 of 20 and 80 ms none; with 45, 100 ms garbled 1 of 15 and
// 120 ms none. 150 ms keeps a margin above the worst of these.
extern std::chrono::microseconds spareReuseAge;
// Chromium, loaded by 15 busy processes, read 8 to 9 texts of 10 with bindings it had not yet
// taken in when a new binding was pressed at once; 20 ms after the binding it read none.
// A ping answered after the binding does not show that it was taken in: Firefox answered and
// still read the next presses with the mapping before. The client's own request for the new
// keymap does, and is waited for first; this is the longest wait, for a client not seen asking.
extern std::chrono::microseconds spareSettleTime;

constexpr int spareLevels = 2;

struct SpareKey {
    KeyCode keycode = 0;
    // One keysym for every level and modifier state, for a key pressed with modifiers of a key
    // combination.
    bool whole = false;
    // A key of the keymap with keysyms of its own, taken when no empty one is left; its keysyms
    // go back with it.
    bool borrowed = false;
    std::array<KeySym, spareLevels> bound{};
    // What the server holds from this helper's last change of the key, to tell another client's
    // change from its own.
    std::array<KeySym, spareLevels> onServer{};
    std::array<SpareClock::time_point, spareLevels> settled{};
    std::array<SpareClock::time_point, spareLevels> lastPress{};
    // How many changes of the keymap this helper had sent before each level's last press: the
    // client typed into has read the press once it has taken in the last of them.
    std::array<std::uint64_t, spareLevels> pressedAfter{};
    bool lent = false;  // in the record on the server, and changed from its state before
    KeyBefore before;
};

struct SparePool {
    std::vector<SpareKey> keys;
    // Keycodes another run holds, or that were not free when this one tried to claim them; they
    // join the pool again once a new keymap shows them empty.
    std::set<KeyCode> refused;
    // Keycodes this helper had lent that another client changed since: their record entries go
    // when the spares are given back.
    std::vector<KeyCode> orphaned;
    SpareClock::time_point lastPress{};
    SpareRecord record;
    WindowPing ping;
    KeymapReaders readers;
    std::uint64_t changesSent = 0;  // this helper's changes of the keymap, one request each
    // The keymap, as this helper's changes and the last one announced by others, that the client
    // with the focus was last seen to have taken in.
    std::pair<std::uint64_t, SpareClock::time_point> takenIn{};
};

// Where a keysym sits on a spare, and when its binding may be pressed.
struct SpareStroke {
    KeyCode keycode = 0;
    int level = 0;  // 1: pressed with Shift
    SpareClock::time_point settled{};
};

// Levels that can be reached with the modifiers held elsewhere: a bit per level.
unsigned reachableLevels(bool shiftHeld);

// Restores what runs that ended without cleaning up left lent, and finds the spare keycodes.
void findSpares(Display* display, Keymap& keymap, SparePool& pool);

// When a spare's binding may be pressed: once it has settled, and once the last change of the
// keymap by another client has.
SpareClock::time_point pressableAt(const Keymap& keymap, const SpareStroke& stroke);

// Waits until the spare's binding may be pressed: until then, or, sooner, until the client with
// the focus has asked for the keymap since the latest change of it, this helper's included.
void waitUntilPressable(Display* display, const Keymap& keymap, SparePool& pool,
                        const SpareStroke& stroke);

// Binds the keysyms that no reachable level carries yet, all in one change of the keymap, on
// levels not pressed recently (waiting for one to age when there is none) and not carrying
// another of `keysyms`. Keys in `held` are left alone. With fewer levels than keysyms, the first
// ones are bound; with no key at all, keys of the keymap that are least needed are borrowed.
void bindSpares(Display* display, Keymap& keymap, SparePool& pool,
                const std::vector<KeySym>& keysyms, unsigned reachable,
                const std::vector<KeyCode>& held);

std::optional<SpareStroke> spareStroke(const SparePool& pool, KeySym keysym, unsigned reachable);

// A key of its own for the keysym, the same on every level, for a press with any modifiers.
std::optional<SpareStroke> wholeSpareFor(Display* display, Keymap& keymap, SparePool& pool,
                                         KeySym keysym, const std::vector<KeyCode>& held);

// Reloads the keymap when another client has changed it, and brings the pool in line with the
// new one: bindings it dropped are forgotten, keycodes it filled leave the pool, keycodes it left
// empty join it.
void followNewKeymap(Display* display, Keymap& keymap, SparePool& pool);

bool isSpare(const SparePool& pool, KeyCode keycode);

// Marks the press of a spare's level (every level of a whole key) as having reached the server
// now.
void notePressed(SparePool& pool, KeyCode keycode, int level);

// When the bindings may be given back: the last press of a spare has aged.
std::optional<SpareClock::time_point> sparesIdleAt(const SparePool& pool);

// Gives every lent spare not in `held` back its state from before, once its last press is old
// enough, and removes it from the record on the server.
void restoreSpares(Display* display, Keymap& keymap, SparePool& pool,
                   const std::vector<KeyCode>& held);

}  // namespace platform::x11
