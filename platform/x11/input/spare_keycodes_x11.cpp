#include "platform/x11/input/spare_keycodes_x11.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "platform/trace.h"
#include "platform/x11/input/keymap_x11.h"

namespace platform::x11 {

std::chrono::microseconds spareReuseAge{150000};
std::chrono::microseconds spareSettleTime{20000};

namespace {

using Clock = SpareClock;

// How long giving the spares back, and rebinding a level, wait for the focused window to answer
// a ping before the reuse age is all there is to go by.
constexpr std::chrono::milliseconds caughtUpLimit{1000};

constexpr unsigned xkbParts = XkbKeyTypesMask | XkbKeySymsMask | XkbExplicitComponentsMask |
                              XkbKeyActionsMask | XkbModifierMapMask | XkbVirtualModMapMask;

// How many keys of the keymap are borrowed at a time when no empty one is left.
constexpr std::size_t borrowedAtOnce = 2;

bool isUnicodeKeysym(KeySym keysym) { return (keysym & 0xff000000) == 0x01000000; }

// The character a binding is for is part of what is typed, so the trace names it only when
// asked to.
void traceBinding(const char* what, KeyCode keycode, KeySym keysym, const char* note = "") {
    if (!tracing()) return;
    std::string line = std::string("x11 spare ") + what + " keycode=" + std::to_string(keycode);
    line += note;
    if (tracingText() && keysym != NoSymbol) {
        // Xlib makes up a name for a Unicode keysym in memory nobody frees, so those are
        // named here.
        char name[16];
        std::snprintf(name, sizeof name, "U+%04lX", keysym & 0xffffff);
        const char* symbol = isUnicodeKeysym(keysym) ? nullptr : XKeysymToString(keysym);
        line += std::string(" keysym=") + (symbol ? symbol : name);
    }
    trace(line);
}

void sleepUntil(Clock::time_point when) {
    if (Clock::now() < when) std::this_thread::sleep_until(when);
}

// The keysyms a keycode carries on any level and group, as the core mapping shows them.
std::set<KeySym> keysymsOf(const Keymap& keymap, KeyCode keycode) {
    std::set<KeySym> keysyms;
    for (int column = 0; column < keymap.perKeycode; ++column) {
        const KeySym keysym = keysymAt(keymap, keycode, column);
        if (keysym != NoSymbol) keysyms.insert(keysym);
    }
    return keysyms;
}

std::set<KeySym> boundOn(const SpareKey& key) {
    std::set<KeySym> keysyms;
    for (KeySym keysym : key.bound) {
        if (keysym != NoSymbol) keysyms.insert(keysym);
    }
    return keysyms;
}

KeyBefore stateOf(XkbDescPtr xkb, KeyCode keycode) {
    KeyBefore before;
    before.keycode = keycode;
    before.explicitComponents = xkb->server->c_explicit[keycode];
    before.groupInfo = xkb->map->key_sym_map[keycode].group_info;
    for (int group = 0; group < 4; ++group) {
        before.types[group] = xkb->map->key_sym_map[keycode].kt_index[group];
    }
    const KeySym* keysyms = XkbKeySymsPtr(xkb, keycode);
    const int count = XkbKeyNumSyms(xkb, keycode);
    if (std::any_of(keysyms, keysyms + count, [](KeySym k) { return k != NoSymbol; })) {
        before.keysyms.assign(keysyms, keysyms + count);
    }
    return before;
}

bool isFree(XkbDescPtr xkb, KeyCode keycode) {
    const KeySym* keysyms = XkbKeySymsPtr(xkb, keycode);
    const int count = XkbKeyNumSyms(xkb, keycode);
    return std::all_of(keysyms, keysyms + count, [](KeySym k) { return k == NoSymbol; });
}

// A key that does something besides its keysyms (an action, a modifier) is never borrowed: its
// presses with a spare's keysyms would still do it.
bool actsBeyondKeysyms(XkbDescPtr xkb, KeyCode keycode) {
    if (xkb->map->modmap && xkb->map->modmap[keycode]) return true;
    if (xkb->server->vmodmap && xkb->server->vmodmap[keycode]) return true;
    if (xkb->server->key_acts && XkbKeyHasActions(xkb, keycode)) {
        const XkbAction* actions = XkbKeyActionsPtr(xkb, keycode);
        for (int i = 0; i < XkbKeyNumActions(xkb, keycode); ++i) {
            if (actions[i].type != XkbSA_NoAction) return true;
        }
    }
    return (xkb->server->c_explicit[keycode] & XkbExplicitInterpretMask) != 0;
}

// Whether the key can be lent now: empty, or for a borrowed key still what it was when it was
// chosen.
bool claimable(XkbDescPtr xkb, const SpareKey& key) {
    if (!key.borrowed) return isFree(xkb, key.keycode);
    if (actsBeyondKeysyms(xkb, key.keycode)) return false;
    return stateOf(xkb, key.keycode).keysyms == key.before.keysyms;
}

// Whether the key still carries this helper's last binding, which no other client has changed.
bool holdsBinding(XkbDescPtr xkb, const SpareKey& key) {
    if (XkbKeyNumGroups(xkb, key.keycode) != 1) return false;
    const KeySym* keysyms = XkbKeySymsPtr(xkb, key.keycode);
    const int width = XkbKeyGroupsWidth(xkb, key.keycode);
    for (int level = 0; level < spareLevels; ++level) {
        const KeySym there = level < width ? keysyms[level] : NoSymbol;
        if (there != key.onServer[static_cast<std::size_t>(level)]) return false;
    }
    return true;
}

// The type is set explicitly: from keysyms alone the server would take a lower-case letter and
// its capital for an alphabetic key, which Caps Lock changes, and a whole key is one level.
void bindKey(XkbDescPtr xkb, const SpareKey& key) {
    int type = key.whole ? XkbOneLevelIndex : XkbTwoLevelIndex;
    if (XkbChangeTypesOfKey(xkb, key.keycode, 1, XkbGroup1Mask, &type, nullptr) != Success) return;
    KeySym* keysyms = XkbKeySymsPtr(xkb, key.keycode);
    const int width = XkbKeyGroupsWidth(xkb, key.keycode);
    for (int level = 0; level < width; ++level) {
        keysyms[level] =
            level < spareLevels ? key.bound[static_cast<std::size_t>(level)] : NoSymbol;
    }
    xkb->server->c_explicit[key.keycode] = key.before.explicitComponents | XkbExplicitKeyType1Mask;
}

void restoreKey(XkbDescPtr xkb, const KeyBefore& before) {
    int types[4];
    for (int group = 0; group < 4; ++group) types[group] = before.types[group];
    XkbChangeTypesOfKey(xkb, before.keycode, XkbNumGroups(before.groupInfo), XkbAllGroupsMask,
                        types, nullptr);
    KeySym* keysyms = XkbKeySymsPtr(xkb, before.keycode);
    const int count = XkbKeyNumSyms(xkb, before.keycode);
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        keysyms[i] = at < before.keysyms.size() ? before.keysyms[at] : NoSymbol;
    }
    XkbSymMapRec& map = xkb->map->key_sym_map[before.keycode];
    map.group_info = before.groupInfo;
    for (int group = 0; group < 4; ++group) map.kt_index[group] = before.types[group];
    xkb->server->c_explicit[before.keycode] = before.explicitComponents;
}

// Sends the keys that changed, a run of neighbouring keycodes in each request, so that no other
// key goes along: the server applies its symbol interpretations anew to every key a request
// carries. Each request is announced to every client, and some (Qt) build a whole keymap anew
// for each announcement, so the fewer the better.
void sendKeys(Display* display, Keymap& keymap, SparePool& pool, XkbDescPtr xkb,
              std::vector<KeyCode> keycodes) {
    std::sort(keycodes.begin(), keycodes.end());
    keycodes.erase(std::unique(keycodes.begin(), keycodes.end()), keycodes.end());
    keymap.ownFrom = NextRequest(display);
    for (std::size_t first = 0; first < keycodes.size();) {
        std::size_t end = first + 1;
        while (end < keycodes.size() && keycodes[end] == keycodes[end - 1] + 1) ++end;
        XkbMapChangesRec changes{};
        changes.changed = XkbKeySymsMask | XkbExplicitComponentsMask;
        changes.first_key_sym = keycodes[first];
        changes.num_key_syms = static_cast<unsigned char>(end - first);
        changes.first_key_explicit = keycodes[first];
        changes.num_key_explicit = static_cast<unsigned char>(end - first);
        XkbChangeMap(display, xkb, &changes);
        ++pool.changesSent;
        first = end;
    }
    keymap.ownTo = NextRequest(display) - 1;
}

void forgetLoan(std::vector<Loan>& loans, Window owner, KeyCode keycode) {
    loans.erase(std::remove_if(loans.begin(), loans.end(),
                               [&](const Loan& loan) {
                                   return loan.owner == owner && loan.before.keycode == keycode;
                               }),
                loans.end());
}

bool lentByAnother(const std::vector<Loan>& loans, Window owner, KeyCode keycode) {
    return std::any_of(loans.begin(), loans.end(), [&](const Loan& loan) {
        return loan.owner != owner && loan.before.keycode == keycode;
    });
}

// Binds keys this helper has lent already and still holds anew, without a server grab: the
// record stays as it is, and no other run touches a key on another's record. False, with
// nothing sent, when another client has changed one of them since: the grab sorts that out.
bool rebindLent(Display* display, Keymap& keymap, SparePool& pool,
                const std::vector<SpareKey*>& changed) {
    XkbDescPtr xkb = XkbGetMap(display, xkbParts, XkbUseCoreKbd);
    const bool held = xkb && xkb->map && xkb->server &&
                      std::all_of(changed.begin(), changed.end(),
                                  [&](const SpareKey* key) { return holdsBinding(xkb, *key); });
    if (held) {
        std::vector<KeyCode> sent;
        for (SpareKey* key : changed) {
            bindKey(xkb, *key);
            key->onServer = key->bound;
            sent.push_back(key->keycode);
        }
        sendKeys(display, keymap, pool, xkb, sent);
    }
    if (xkb) XkbFreeKeyboard(xkb, 0, True);
    if (held) XSync(display, False);
    return held;
}

// Applies the pool's bindings of `changed` keys to the server, and gives `restored` keys their
// state from before. Keys already lent are bound again without a grab while they hold this
// helper's binding. Otherwise, under one server grab, the record and the map are read (one round
// trip together), each key not yet lent is claimed only if it is free and in nobody else's
// entry, and the record is written before the keymap when lending, after it when giving back.
// Nothing else waits inside the grab, so that a helper stopped in the middle holds the display
// for as short a time as it can, and as seldom. Answers the keys that could not be claimed or
// that another client changed.
std::vector<KeyCode> applyKeys(Display* display, Keymap& keymap, SparePool& pool,
                               const std::vector<SpareKey*>& changed,
                               const std::vector<SpareKey*>& restored) {
    std::vector<KeyCode> refused;
    if (changed.empty() && restored.empty()) return refused;
    if (!changed.empty()) {
        watchFocusedClient(pool.readers, DisplayString(display), pool.record.owner,
                           pool.changesSent);
    }
    const bool lendsNone =
        std::all_of(changed.begin(), changed.end(), [](const SpareKey* key) { return key->lent; });
    if (restored.empty() && lendsNone && rebindLent(display, keymap, pool, changed)) {
        return refused;
    }
    const Window owner = pool.record.owner;
    XGrabServer(display);
    const RecordRead read = askLoans(display, pool.record);
    XkbDescPtr xkb = XkbGetMap(display, xkbParts, XkbUseCoreKbd);
    std::vector<Loan> loans = takeLoans(display, read);
    if (xkb && xkb->map && xkb->server) {
        bool lentNow = false, gaveBack = false;
        std::vector<KeyCode> sent;
        for (SpareKey* key : changed) {
            const bool ours = key->lent && holdsBinding(xkb, *key);
            const bool free =
                !key->lent && !lentByAnother(loans, owner, key->keycode) && claimable(xkb, *key);
            if (!ours && !free) {
                refused.push_back(key->keycode);
                if (key->lent) {
                    // Another client changed the key: what it holds now is theirs.
                    forgetLoan(loans, owner, key->keycode);
                    gaveBack = true;
                    key->lent = false;
                }
                continue;
            }
            if (free) {
                key->before = stateOf(xkb, key->keycode);
                loans.push_back({owner, key->before});
                key->lent = true;
                lentNow = true;
            }
            bindKey(xkb, *key);
            key->onServer = key->bound;
            sent.push_back(key->keycode);
        }
        for (SpareKey* key : restored) {
            if (holdsBinding(xkb, *key)) {
                restoreKey(xkb, key->before);
                sent.push_back(key->keycode);
                traceBinding("restored", key->keycode, NoSymbol);
            }
            forgetLoan(loans, owner, key->keycode);
            gaveBack = true;
        }
        if (lentNow) writeLoans(display, pool.record, loans);
        sendKeys(display, keymap, pool, xkb, sent);
        if (gaveBack && !lentNow) writeLoans(display, pool.record, loans);
    }
    XUngrabServer(display);
    XFlush(display);
    if (xkb) XkbFreeKeyboard(xkb, 0, True);
    XSync(display, False);
    return refused;
}

// What runs that ended without cleaning up left lent, given back as the record says it was.
// Which runs are gone is found before the grab, in one round trip; a run that is gone stays gone,
// so the grab only reads the record again and rewrites it.
bool restoreAbandoned(Display* display, Keymap& keymap, SparePool& pool) {
    std::set<Window> owners;
    for (const Loan& loan : takeLoans(display, askLoans(display, pool.record))) {
        owners.insert(loan.owner);
    }
    for (Window run : otherRuns(display, pool.record)) owners.insert(run);
    const std::set<Window> alive = liveRuns(display, pool.record, {owners.begin(), owners.end()});
    std::set<Window> gone;
    for (Window owner : owners) {
        if (!alive.count(owner)) gone.insert(owner);
    }
    if (gone.empty()) return false;
    bool restored = false;
    XGrabServer(display);
    const RecordRead loansRead = askLoans(display, pool.record);
    const RecordRead runsRead = askRuns(display, pool.record);
    XkbDescPtr xkb = XkbGetMap(display, xkbParts, XkbUseCoreKbd);
    std::vector<Loan> loans = takeLoans(display, loansRead);
    if (xkb && xkb->map && xkb->server) {
        std::vector<Loan> kept;
        std::vector<KeyCode> sent;
        for (const Loan& loan : loans) {
            if (!gone.count(loan.owner)) {
                kept.push_back(loan);
                continue;
            }
            const KeyCode keycode = loan.before.keycode;
            // A keycode is lent by one run at a time; a second entry for it is not trusted.
            if (std::find(sent.begin(), sent.end(), keycode) != sent.end()) continue;
            restoreKey(xkb, loan.before);
            traceBinding("restored", keycode, NoSymbol, " left by an earlier run");
            sent.push_back(keycode);
        }
        if (kept.size() != loans.size()) {
            sendKeys(display, keymap, pool, xkb, sent);
            writeLoans(display, pool.record, kept);
            restored = !sent.empty();
        }
    }
    dropRuns(display, pool.record, runsRead, gone);
    XUngrabServer(display);
    XFlush(display);
    if (xkb) XkbFreeKeyboard(xkb, 0, True);
    XSync(display, False);
    return restored;
}

SpareKey emptyKey(KeyCode keycode) {
    SpareKey key;
    key.keycode = keycode;
    return key;
}

bool isHeld(const std::vector<KeyCode>& held, KeyCode keycode) {
    return std::find(held.begin(), held.end(), keycode) != held.end();
}

Clock::time_point latestPress(const SpareKey& key) {
    return *std::max_element(key.lastPress.begin(), key.lastPress.end());
}

bool isVendorKeysym(KeySym keysym) { return keysym >= 0x1008FF00 && keysym <= 0x1008FFFF; }

// Keys of the keymap a desktop rarely needs, for when no empty keycode is left: those whose
// every keysym another key carries too, then those for vendor functions and the function keys
// beyond F12. Never one that acts beyond its keysyms, nor one held or refused before.
std::vector<SpareKey> borrowable(Display* display, const Keymap& keymap, const SparePool& pool,
                                 const std::vector<KeyCode>& held) {
    // How many keys carry each keysym.
    std::map<KeySym, int> keys;
    for (int keycode = keymap.minKeycode; keycode <= keymap.maxKeycode; ++keycode) {
        for (KeySym keysym : keysymsOf(keymap, static_cast<KeyCode>(keycode))) ++keys[keysym];
    }
    XkbDescPtr xkb = XkbGetMap(display, xkbParts, XkbUseCoreKbd);
    std::vector<std::pair<int, SpareKey>> found;
    if (xkb && xkb->map && xkb->server) {
        for (int keycode = keymap.maxKeycode; keycode >= keymap.minKeycode; --keycode) {
            const auto code = static_cast<KeyCode>(keycode);
            if (isFree(xkb, code) || actsBeyondKeysyms(xkb, code) || isHeld(held, code) ||
                pool.refused.count(code) || isSpare(pool, code)) {
                continue;
            }
            const std::set<KeySym> mine = keysymsOf(keymap, code);
            const bool elsewhere = std::all_of(mine.begin(), mine.end(),
                                               [&](KeySym keysym) { return keys[keysym] > 1; });
            const bool rare = std::all_of(mine.begin(), mine.end(), [](KeySym keysym) {
                return isVendorKeysym(keysym) || (keysym >= XK_F13 && keysym <= XK_F35);
            });
            if (!elsewhere && !rare) continue;
            SpareKey key;
            key.keycode = code;
            key.borrowed = true;
            key.before = stateOf(xkb, code);
            found.emplace_back(elsewhere ? 0 : 1, std::move(key));
        }
    }
    if (xkb) XkbFreeKeyboard(xkb, 0, True);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SpareKey> chosen;
    for (auto& [rank, key] : found) {
        if (chosen.size() == borrowedAtOnce) break;
        chosen.push_back(std::move(key));
    }
    return chosen;
}

}  // namespace

unsigned reachableLevels(bool shiftHeld) { return shiftHeld ? 0b10 : 0b11; }

void findSpares(Display* display, Keymap& keymap, SparePool& pool) {
    pool.keys.clear();
    if (restoreAbandoned(display, keymap, pool)) loadKeymap(display, keymap);
    for (int keycode = keymap.minKeycode; keycode <= keymap.maxKeycode; ++keycode) {
        const auto code = static_cast<KeyCode>(keycode);
        if (hasNoKeysyms(keymap, code)) pool.keys.push_back(emptyKey(code));
    }
}

SpareClock::time_point pressableAt(const Keymap& keymap, const SpareStroke& stroke) {
    return std::max(stroke.settled, keymap.changedElsewhere + spareSettleTime);
}

void waitUntilPressable(Display* display, const Keymap& keymap, SparePool& pool,
                        const SpareStroke& stroke) {
    const Clock::time_point pressable = pressableAt(keymap, stroke);
    if (Clock::now() >= pressable) return;
    // Once the client has taken in the keymap, it holds until the next change, which this helper
    // either makes or hears announced.
    const std::pair<std::uint64_t, Clock::time_point> keymapNow{pool.changesSent,
                                                                keymap.changedElsewhere};
    if (pool.takenIn == keymapNow) return;
    if (everyChangeTakenIn(pool.readers, display, pool.changesSent, pressable)) {
        pool.takenIn = keymapNow;
        return;
    }
    sleepUntil(pressable);
}

std::optional<SpareStroke> spareStroke(const SparePool& pool, KeySym keysym, unsigned reachable) {
    for (const SpareKey& key : pool.keys) {
        if (key.whole) continue;
        for (int level = 0; level < spareLevels; ++level) {
            const auto at = static_cast<std::size_t>(level);
            if ((reachable & (1u << level)) && key.bound[at] == keysym) {
                return SpareStroke{key.keycode, level, key.settled[at]};
            }
        }
    }
    return std::nullopt;
}

namespace {

// Waits until every level about to be rebound has aged. A level may go sooner once the
// application typed into has handled its last press, which it tells when it answers a ping.
// An application that takes part in pings is waited for until it answers, up to the limit giving
// back waits too, even past the age: busy, it reads a press still queued with the keymap of the
// moment it gets to it, and a level rebound before then is read as its new character (loaded,
// GTK left its first pings unanswered past the age, and characters typed after them arrived as
// others). One that takes no part, or has let a whole wait pass and never answered, is given
// the age alone, so that it costs that one wait. A level aged already is asked about too: the
// age is only what an application that tells nothing is given. `aged` is the epoch when no level
// that carried a character is rebound.
//
// An application that answers no pings is waited for, up to the same limit, until it has taken
// in the keymap of the levels' last presses, and the age counts from then too: loaded, xterm got
// to presses later than the age, and read them with the bindings made after them. `change` is
// the latest of this helper's changes of the keymap before those presses.
void waitUntilAged(Display* display, SparePool& pool, Clock::time_point aged,
                   std::uint64_t change) {
    if (aged == Clock::time_point{}) return;
    const auto left =
        std::max(std::chrono::milliseconds(0),
                 std::chrono::duration_cast<std::chrono::milliseconds>(aged - Clock::now()));
    const PingLimits limits{left, std::max(left, caughtUpLimit)};
    if (answeredAheadSince(pool.ping, aged - spareReuseAge)) return;
    if (activeWindowCaughtUp(pool.ping, DisplayString(display), limits)) return;
    const std::optional<Clock::time_point> takenIn =
        keymapTakenIn(pool.readers, change, limits.answering);
    sleepUntil(takenIn ? std::max(aged, *takenIn + spareReuseAge) : aged);
}

std::uint64_t latestChange(const SpareKey& key) {
    return *std::max_element(key.pressedAfter.begin(), key.pressedAfter.end());
}

// Takes the keys out of the pool: they are another's, or no longer empty.
void dropKeys(SparePool& pool, const std::vector<KeyCode>& keycodes) {
    if (keycodes.empty()) return;
    for (KeyCode keycode : keycodes) pool.refused.insert(keycode);
    pool.keys.erase(std::remove_if(pool.keys.begin(), pool.keys.end(),
                                   [&](const SpareKey& key) {
                                       return std::find(keycodes.begin(), keycodes.end(),
                                                        key.keycode) != keycodes.end();
                                   }),
                    pool.keys.end());
}

bool hasUsableKey(const SparePool& pool, const std::vector<KeyCode>& held) {
    return std::any_of(pool.keys.begin(), pool.keys.end(), [&](const SpareKey& key) {
        return !key.whole && !isHeld(held, key.keycode);
    });
}

}  // namespace

void bindSpares(Display* display, Keymap& keymap, SparePool& pool,
                const std::vector<KeySym>& keysyms, unsigned reachable,
                const std::vector<KeyCode>& held) {
    struct Slot {
        SpareKey* key;
        int level;
    };
    // Each turn either binds, or takes at least one key out of the pool, or borrows once.
    bool borrowed = false;
    for (int turn = 0; turn < 16; ++turn) {
        std::vector<Slot> taken;
        auto isTaken = [&](const SpareKey& key, int level) {
            if (std::find(keysyms.begin(), keysyms.end(),
                          key.bound[static_cast<std::size_t>(level)]) != keysyms.end()) {
                return true;  // carries a character this chunk types
            }
            return std::any_of(taken.begin(), taken.end(), [&](const Slot& slot) {
                return slot.key == &key && slot.level == level;
            });
        };
        Clock::time_point aged{};
        std::uint64_t change = 0;
        std::vector<SpareKey*> changed;
        // Free levels of keys already lent first, so that the fewest keys are lent; then a level
        // of a key this change rebinds anyway, when waiting for it costs no longer, since every
        // key changed is announced on its own and some clients (Qt) build their keymap anew for
        // each announcement; then the level pressed longest ago.
        const Clock::time_point now = Clock::now();
        // A window that answers pings is asked before any rebinding, however old the presses.
        const bool asked = pool.ping.answering.count(pool.ping.pinged) != 0;
        auto rebindsAnyway = [&](const Slot& slot) {
            const auto level = static_cast<std::size_t>(slot.level);
            return std::find(changed.begin(), changed.end(), slot.key) != changed.end() &&
                   (asked || slot.key->lastPress[level] + spareReuseAge <= std::max(aged, now));
        };
        auto better = [&](const Slot& a, const Slot& b) {
            const auto la = static_cast<std::size_t>(a.level),
                       lb = static_cast<std::size_t>(b.level);
            const bool freeA = a.key->bound[la] == NoSymbol, freeB = b.key->bound[lb] == NoSymbol;
            if (freeA != freeB) return freeA;
            if (freeA && a.key->lent != b.key->lent) return a.key->lent;
            if (!freeA) {
                const bool anywayA = rebindsAnyway(a), anywayB = rebindsAnyway(b);
                if (anywayA != anywayB) return anywayA;
            }
            return a.key->lastPress[la] < b.key->lastPress[lb];
        };
        std::set<KeySym> wanted;
        bool unbound = false;
        for (KeySym keysym : keysyms) {
            if (spareStroke(pool, keysym, reachable) || !wanted.insert(keysym).second) continue;
            std::optional<Slot> best;
            for (SpareKey& key : pool.keys) {
                if (key.whole || isHeld(held, key.keycode)) continue;
                for (int level = 0; level < spareLevels; ++level) {
                    if (!(reachable & (1u << level)) || isTaken(key, level)) continue;
                    const Slot slot{&key, level};
                    if (!best || better(slot, *best)) best = slot;
                }
            }
            if (!best) {
                unbound = true;
                continue;
            }
            const auto level = static_cast<std::size_t>(best->level);
            if (best->key->bound[level] != NoSymbol) {
                aged = std::max(aged, best->key->lastPress[level] + spareReuseAge);
                change = std::max(change, best->key->pressedAfter[level]);
            }
            best->key->bound[level] = keysym;
            taken.push_back(*best);
            if (std::find(changed.begin(), changed.end(), best->key) == changed.end()) {
                changed.push_back(best->key);
            }
        }
        if (changed.empty()) {
            // Not one key to bind on: borrow from the keymap, once.
            if (!unbound || borrowed || hasUsableKey(pool, held)) return;
            borrowed = true;
            std::vector<SpareKey> keys = borrowable(display, keymap, pool, held);
            if (keys.empty()) return;
            for (SpareKey& key : keys) {
                if (tracing()) {
                    trace("x11 spare borrowing keycode=" + std::to_string(key.keycode));
                }
                pool.keys.push_back(std::move(key));
            }
            continue;
        }
        waitUntilAged(display, pool, aged, change);
        const std::vector<KeyCode> refused = applyKeys(display, keymap, pool, changed, {});
        const Clock::time_point settled = Clock::now() + spareSettleTime;
        for (const Slot& slot : taken) {
            const auto level = static_cast<std::size_t>(slot.level);
            if (std::find(refused.begin(), refused.end(), slot.key->keycode) != refused.end()) {
                traceBinding("refused", slot.key->keycode, slot.key->bound[level],
                             " held elsewhere");
                continue;
            }
            slot.key->settled[level] = settled;
            traceBinding("bound", slot.key->keycode, slot.key->bound[level],
                         level ? " level=2" : " level=1");
        }
        if (refused.empty()) return;
        dropKeys(pool, refused);
    }
}

std::optional<SpareStroke> wholeSpareFor(Display* display, Keymap& keymap, SparePool& pool,
                                         KeySym keysym, const std::vector<KeyCode>& held) {
    bool borrowed = false;
    for (int turn = 0; turn < 16; ++turn) {
        SpareKey* oldest = nullptr;
        for (SpareKey& key : pool.keys) {
            if (key.whole && key.bound[0] == keysym) {
                return SpareStroke{key.keycode, 0, key.settled[0]};
            }
            if (isHeld(held, key.keycode)) continue;
            if (!oldest || latestPress(key) < latestPress(*oldest)) oldest = &key;
        }
        if (!oldest) {
            if (borrowed) return std::nullopt;
            borrowed = true;
            for (SpareKey& key : borrowable(display, keymap, pool, held)) {
                pool.keys.push_back(std::move(key));
            }
            continue;
        }
        if (!boundOn(*oldest).empty()) {
            waitUntilAged(display, pool, latestPress(*oldest) + spareReuseAge,
                          latestChange(*oldest));
        }
        oldest->whole = true;
        oldest->bound = {};
        oldest->bound[0] = keysym;
        const std::vector<KeyCode> refused = applyKeys(display, keymap, pool, {oldest}, {});
        if (!refused.empty()) {
            dropKeys(pool, refused);
            continue;
        }
        traceBinding("bound", oldest->keycode, keysym);
        oldest->settled.fill(Clock::now() + spareSettleTime);
        return SpareStroke{oldest->keycode, 0, oldest->settled[0]};
    }
    return std::nullopt;
}

void followNewKeymap(Display* display, Keymap& keymap, SparePool& pool) {
    if (!refreshKeymap(display, keymap)) return;
    std::vector<SpareKey> kept;
    for (SpareKey key : pool.keys) {
        const std::set<KeySym> now = keysymsOf(keymap, key.keycode);
        if (key.lent && now != boundOn(key)) {
            // Another client changed the key: what it holds now is theirs, not ours to restore.
            // The record entry goes at the next change of the keymap by this helper, in its
            // grab, or at its end.
            key.lent = false;
            key.whole = false;
            key.bound = {};
            key.onServer = {};
            pool.orphaned.push_back(key.keycode);
        }
        // A keycode that has keysyms of its own is a real key now; one that stays empty keeps
        // the times of its last presses, which a client may still be reading.
        if (key.lent || now.empty()) {
            key.borrowed = key.lent && key.borrowed;
            kept.push_back(key);
        }
    }
    for (int keycode = keymap.minKeycode; keycode <= keymap.maxKeycode; ++keycode) {
        const auto code = static_cast<KeyCode>(keycode);
        const bool known = std::any_of(kept.begin(), kept.end(),
                                       [&](const SpareKey& key) { return key.keycode == code; });
        if (!known && hasNoKeysyms(keymap, code)) {
            pool.refused.erase(code);
            kept.push_back(emptyKey(code));
        }
    }
    pool.keys = std::move(kept);
}

bool isSpare(const SparePool& pool, KeyCode keycode) {
    return std::any_of(pool.keys.begin(), pool.keys.end(),
                       [&](const SpareKey& key) { return key.keycode == keycode; });
}

void notePressed(SparePool& pool, KeyCode keycode, int level) {
    const Clock::time_point now = Clock::now();
    for (SpareKey& key : pool.keys) {
        if (key.keycode != keycode) continue;
        if (key.whole) {
            key.lastPress.fill(now);
            key.pressedAfter.fill(pool.changesSent);
        } else if (level >= 0 && level < spareLevels) {
            key.lastPress[static_cast<std::size_t>(level)] = now;
            key.pressedAfter[static_cast<std::size_t>(level)] = pool.changesSent;
        }
        pool.lastPress = now;
    }
}

std::optional<SpareClock::time_point> sparesIdleAt(const SparePool& pool) {
    const bool lent = std::any_of(pool.keys.begin(), pool.keys.end(),
                                  [](const SpareKey& key) { return key.lent; });
    if (!lent && pool.orphaned.empty()) return std::nullopt;
    return pool.lastPress + spareReuseAge;
}

void restoreSpares(Display* display, Keymap& keymap, SparePool& pool,
                   const std::vector<KeyCode>& held) {
    std::vector<SpareKey*> lent;
    Clock::time_point aged{};
    std::uint64_t change = 0;
    for (SpareKey& key : pool.keys) {
        if (!key.lent || isHeld(held, key.keycode)) continue;
        lent.push_back(&key);
        aged = std::max(aged, latestPress(key) + spareReuseAge);
        change = std::max(change, latestChange(key));
    }
    // Entries of keys another client changed go with the others.
    std::vector<SpareKey> orphans;
    for (KeyCode keycode : pool.orphaned) {
        SpareKey orphan = emptyKey(keycode);
        orphan.onServer[0] = 0xFFFFFFFF;  // holds nothing of ours: only the entry goes
        orphans.push_back(orphan);
    }
    for (SpareKey& orphan : orphans) lent.push_back(&orphan);
    if (lent.empty()) return;
    sleepUntil(aged);
    // A client looks a key press up in the keymap the server has when it handles the press, not
    // when the press was made: a spare given back before the focused window has handled the
    // presses on it types nothing there (Firefox, busy drawing a script it has not shown before,
    // was seen to lag past the age). One that takes part in pings is asked; one that does not
    // is waited for until it has taken in the keymap of the last presses, and the age counts
    // from then too. Orphaned entries hold no press of ours and ask nothing.
    if (lent.size() > orphans.size() && !answeredAheadSince(pool.ping, aged - spareReuseAge) &&
        !activeWindowCaughtUp(pool.ping, DisplayString(display), caughtUpLimit)) {
        if (const auto takenIn = keymapTakenIn(pool.readers, change, caughtUpLimit)) {
            sleepUntil(*takenIn + spareReuseAge);
        }
    }
    applyKeys(display, keymap, pool, {}, lent);
    stopWatching(pool.readers);
    pool.orphaned.clear();
    for (SpareKey* key : lent) {
        key->lent = false;
        key->whole = false;
        key->bound = {};
        key->onServer = {};
    }
    // A borrowed key has its own keysyms again: it leaves the pool.
    pool.keys.erase(std::remove_if(pool.keys.begin(), pool.keys.end(),
                                   [](const SpareKey& key) { return key.borrowed && !key.lent; }),
                    pool.keys.end());
}

}  // namespace platform::x11
