#include "platform/x11/input/spare_keycodes_x11.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <cstdio>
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

// How long a ping may take before the reuse age is all there is to go by.
constexpr std::chrono::milliseconds caughtUpLimit{1000};

constexpr unsigned xkbParts = XkbKeyTypesMask | XkbKeySymsMask | XkbExplicitComponentsMask;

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
    return before;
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
    for (int i = 0; i < XkbKeyNumSyms(xkb, before.keycode); ++i) keysyms[i] = NoSymbol;
    XkbSymMapRec& map = xkb->map->key_sym_map[before.keycode];
    map.group_info = before.groupInfo;
    for (int group = 0; group < 4; ++group) map.kt_index[group] = before.types[group];
    xkb->server->c_explicit[before.keycode] = before.explicitComponents;
}

// Sends each key that changed on its own, so that no other key goes along: the server applies
// its symbol interpretations anew to every key a request carries.
void sendKeys(Display* display, XkbDescPtr xkb, const std::vector<KeyCode>& keycodes) {
    for (KeyCode keycode : keycodes) {
        XkbMapChangesRec changes{};
        changes.changed = XkbKeySymsMask | XkbExplicitComponentsMask;
        changes.first_key_sym = keycode;
        changes.num_key_syms = 1;
        changes.first_key_explicit = keycode;
        changes.num_key_explicit = 1;
        XkbChangeMap(display, xkb, &changes);
    }
}

// Applies the pool's bindings of `changed` keys to the server, and gives `restored` keys their
// state from before. The server is grabbed from reading the map to writing it, so that no other
// client's change in between is overwritten, and the record is written before the keymap.
void applyKeys(Display* display, SparePool& pool, const std::vector<SpareKey*>& changed,
               const std::vector<SpareKey*>& restored) {
    if (changed.empty() && restored.empty()) return;
    XGrabServer(display);
    XkbDescPtr xkb = XkbGetMap(display, xkbParts, XkbUseCoreKbd);
    if (xkb && xkb->map && xkb->server) {
        std::vector<KeyBefore> lent;
        std::vector<KeyCode> sent;
        for (SpareKey* key : changed) {
            if (!key->lent) {
                key->before = stateOf(xkb, key->keycode);
                lent.push_back(key->before);
                key->lent = true;
            }
            bindKey(xkb, *key);
            sent.push_back(key->keycode);
        }
        std::vector<KeyCode> given;
        for (SpareKey* key : restored) {
            restoreKey(xkb, key->before);
            given.push_back(key->keycode);
            traceBinding("restored", key->keycode, NoSymbol);
            sent.push_back(key->keycode);
        }
        recordLoans(display, pool.record, lent);
        sendKeys(display, xkb, sent);
        forgetLoans(display, pool.record, given);
    }
    if (xkb) XkbFreeKeyboard(xkb, 0, True);
    XUngrabServer(display);
    XSync(display, False);
}

// What runs that ended without cleaning up left lent, given back as the record says it was.
bool restoreAbandoned(Display* display, SparePool& pool) {
    XGrabServer(display);
    const std::vector<KeyBefore> abandoned = takeAbandonedLoans(display, pool.record);
    if (!abandoned.empty()) {
        if (XkbDescPtr xkb = XkbGetMap(display, xkbParts, XkbUseCoreKbd)) {
            if (xkb->map && xkb->server) {
                std::vector<KeyCode> sent;
                for (const KeyBefore& key : abandoned) {
                    restoreKey(xkb, key);
                    traceBinding("restored", key.keycode, NoSymbol, " left by an earlier run");
                    sent.push_back(key.keycode);
                }
                sendKeys(display, xkb, sent);
            }
            XkbFreeKeyboard(xkb, 0, True);
        }
    }
    XUngrabServer(display);
    XSync(display, False);
    return !abandoned.empty();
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

}  // namespace

unsigned reachableLevels(bool shiftHeld) { return shiftHeld ? 0b10 : 0b11; }

void findSpares(Display* display, Keymap& keymap, SparePool& pool) {
    pool.keys.clear();
    if (restoreAbandoned(display, pool)) loadKeymap(display, keymap);
    for (int keycode = keymap.minKeycode; keycode <= keymap.maxKeycode; ++keycode) {
        const auto code = static_cast<KeyCode>(keycode);
        if (hasNoKeysyms(keymap, code)) pool.keys.push_back(emptyKey(code));
    }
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

void bindSpares(Display* display, SparePool& pool, const std::vector<KeySym>& keysyms,
                unsigned reachable, const std::vector<KeyCode>& held) {
    struct Slot {
        SpareKey* key;
        int level;
    };
    std::vector<Slot> taken;
    auto isTaken = [&](const SpareKey& key, int level) {
        if (std::find(keysyms.begin(), keysyms.end(), key.bound[static_cast<std::size_t>(level)]) !=
            keysyms.end()) {
            return true;  // carries a character this chunk types
        }
        return std::any_of(taken.begin(), taken.end(), [&](const Slot& slot) {
            return slot.key == &key && slot.level == level;
        });
    };
    // Free levels of keys already lent first, so that the fewest keys are lent; then the level
    // pressed longest ago.
    auto better = [](const Slot& a, const Slot& b) {
        const auto la = static_cast<std::size_t>(a.level), lb = static_cast<std::size_t>(b.level);
        const bool freeA = a.key->bound[la] == NoSymbol, freeB = b.key->bound[lb] == NoSymbol;
        if (freeA != freeB) return freeA;
        if (freeA && a.key->lent != b.key->lent) return a.key->lent;
        return a.key->lastPress[la] < b.key->lastPress[lb];
    };
    Clock::time_point aged{};
    bool reused = false;
    std::vector<SpareKey*> changed;
    std::set<KeySym> wanted;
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
        if (!best) continue;
        const auto level = static_cast<std::size_t>(best->level);
        if (best->key->bound[level] != NoSymbol) {
            aged = std::max(aged, best->key->lastPress[level] + spareReuseAge);
            reused = true;
        }
        best->key->bound[level] = keysym;
        taken.push_back(*best);
        if (std::find(changed.begin(), changed.end(), best->key) == changed.end()) {
            changed.push_back(best->key);
        }
    }
    if (changed.empty()) return;
    // A level is rebound once the application typed into has handled its last press, which it
    // tells when it answers a ping; an application that lags on a loaded machine (Firefox, when
    // it draws characters of a script it has not shown before) can take longer than the age.
    // One that does not answer pings is given the age.
    if (reused && !activeWindowCaughtUp(pool.ping, DisplayString(display), caughtUpLimit)) {
        sleepUntil(aged);
    }
    applyKeys(display, pool, changed, {});
    const Clock::time_point settled = Clock::now() + spareSettleTime;
    for (const Slot& slot : taken) {
        const auto level = static_cast<std::size_t>(slot.level);
        slot.key->settled[level] = settled;
        traceBinding("bound", slot.key->keycode, slot.key->bound[level]);
    }
}

std::optional<SpareStroke> wholeSpareFor(Display* display, SparePool& pool, KeySym keysym,
                                         const std::vector<KeyCode>& held) {
    SpareKey* oldest = nullptr;
    for (SpareKey& key : pool.keys) {
        if (key.whole && key.bound[0] == keysym) return SpareStroke{key.keycode, 0, key.settled[0]};
        if (isHeld(held, key.keycode)) continue;
        if (!oldest || latestPress(key) < latestPress(*oldest)) oldest = &key;
    }
    if (!oldest) return std::nullopt;
    if (!boundOn(*oldest).empty()) sleepUntil(latestPress(*oldest) + spareReuseAge);
    oldest->whole = true;
    oldest->bound = {};
    oldest->bound[0] = keysym;
    applyKeys(display, pool, {oldest}, {});
    traceBinding("bound", oldest->keycode, keysym);
    oldest->settled.fill(Clock::now() + spareSettleTime);
    return SpareStroke{oldest->keycode, 0, oldest->settled[0]};
}

void followNewKeymap(Display* display, Keymap& keymap, SparePool& pool) {
    if (!refreshKeymap(display, keymap)) return;
    std::vector<SpareKey> kept;
    std::vector<KeyCode> dropped;
    for (SpareKey key : pool.keys) {
        const std::set<KeySym> now = keysymsOf(keymap, key.keycode);
        if (key.lent && now != boundOn(key)) {
            // Another client changed the key: what it holds now is theirs, not ours to restore.
            dropped.push_back(key.keycode);
            key.lent = false;
            key.whole = false;
            key.bound = {};
        }
        // A keycode that has keysyms of its own is a real key now; one that stays empty keeps
        // the times of its last presses, which a client may still be reading.
        if (key.lent || now.empty()) kept.push_back(key);
    }
    for (int keycode = keymap.minKeycode; keycode <= keymap.maxKeycode; ++keycode) {
        const auto code = static_cast<KeyCode>(keycode);
        const bool known = std::any_of(kept.begin(), kept.end(),
                                       [&](const SpareKey& key) { return key.keycode == code; });
        if (!known && hasNoKeysyms(keymap, code)) kept.push_back(emptyKey(code));
    }
    pool.keys = std::move(kept);
    if (!dropped.empty()) {
        XGrabServer(display);
        forgetLoans(display, pool.record, dropped);
        XUngrabServer(display);
        XSync(display, False);
    }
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
        } else if (level >= 0 && level < spareLevels) {
            key.lastPress[static_cast<std::size_t>(level)] = now;
        }
        pool.lastPress = now;
    }
}

std::optional<SpareClock::time_point> sparesIdleAt(const SparePool& pool) {
    const bool lent = std::any_of(pool.keys.begin(), pool.keys.end(),
                                  [](const SpareKey& key) { return key.lent; });
    if (!lent) return std::nullopt;
    return pool.lastPress + spareReuseAge;
}

void restoreSpares(Display* display, SparePool& pool, const std::vector<KeyCode>& held) {
    std::vector<SpareKey*> lent;
    Clock::time_point aged{};
    for (SpareKey& key : pool.keys) {
        if (!key.lent || isHeld(held, key.keycode)) continue;
        lent.push_back(&key);
        aged = std::max(aged, latestPress(key) + spareReuseAge);
    }
    if (lent.empty()) return;
    sleepUntil(aged);
    // A client looks a key press up in the keymap the server has when it handles the press, not
    // when the press was made: a spare given back before the focused window has handled the
    // presses on it types nothing there (Firefox, busy drawing a script it has not shown before,
    // was seen to lag past the age). One that takes part in pings is asked; the age decides
    // for the others.
    activeWindowCaughtUp(pool.ping, DisplayString(display), caughtUpLimit);
    applyKeys(display, pool, {}, lent);
    for (SpareKey* key : lent) {
        key->lent = false;
        key->whole = false;
        key->bound = {};
    }
}

}  // namespace platform::x11
