// Typing text through the virtual keyboard. Every character gets a key: its own key of the US
// layout where it has one, else a spare key bound to it. Keymap changes reach each client in
// order with the keys, so a key pressed right after an upload already types the new character.
// The one exception: while the focused window has a text input, characters past U+FFFF go to it
// as committed text through the input method, since a key's character arrives cut to 16 bits in
// some clients (Chromium). The compositor relays keys and commits to a client in the order the
// helper sent them, so the text keeps its order.
#include <chrono>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/trace.h"
#include "platform/wayland/source_wayland.h"

namespace platform::wayland {

namespace {

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code points of the units; a surrogate without its other half in the same units is dropped,
// as the input rules never split a pair between two events.
std::vector<char32_t> codePoints(const char16_t* units, std::size_t count) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (isHigh(unit) && i + 1 < count && isLow(units[i + 1])) {
            points.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[++i] - 0xDC00));
        } else if (!isHigh(unit) && !isLow(unit)) {
            points.push_back(unit);
        }
    }
    return points;
}

void appendUtf8(std::string& text, char32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// What the chunk becomes, in order: keys to press, and runs of text to commit.
struct Key {
    xkb_keysym_t keysym;
    char32_t point;
};
using Step = std::variant<Key, std::string>;

// Whether a commit would reach a text input now, by what the compositor has sent so far.
bool textInputActive(Source& source) {
    if (!source.inputMethod) return false;
    stillThere(*source.connection);
    return !source.connection->lost && readyForText(*source.inputMethod);
}

bool beyondSixteenBits(char32_t point) { return point > 0xFFFF; }

std::vector<Step> stepsFor(Source& source, const std::vector<char32_t>& points) {
    bool committing = false;
    for (const char32_t point : points) {
        if (beyondSixteenBits(point)) {
            committing = textInputActive(source);
            break;
        }
    }
    std::vector<Step> steps;
    for (const char32_t point : points) {
        if (committing && beyondSixteenBits(point)) {
            if (steps.empty() || !std::holds_alternative<std::string>(steps.back())) {
                steps.emplace_back(std::string{});
            }
            appendUtf8(std::get<std::string>(steps.back()), point);
        } else if (const std::optional<xkb_keysym_t> keysym = keysymForCodePoint(point)) {
            steps.emplace_back(Key{*keysym, point});
        } else {
            source.lostText = true;
        }
    }
    return steps;
}

// Enough of the keys' text to tell it before the cursor, short enough for any text input's
// surrounding text.
constexpr std::size_t keyedKept = 4;

void noteKeyed(Source& source, char32_t point) {
    std::u32string& keyed = source.keyedSinceCommit;
    if (!source.keyedInCommand) keyed.clear();
    source.keyedInCommand = true;
    if (point < 0x20 || point == 0x7F) {
        keyed.clear();
        return;
    }
    keyed += point;
    source.keyedAt = std::chrono::steady_clock::now();
    if (keyed.size() > keyedKept) keyed.erase(0, keyed.size() - keyedKept);
}

// A client may insert a commit ahead of keys that came before it: GTK applies a commit as it
// reads it, and a key only once its main loop takes it from the queue. So a commit after keys
// waits, up to the answer limit after the last key, until the text input shows their text before
// its cursor; one that does not tell its text (Chromium) takes both in order and is not waited
// for.
void commitAfterKeys(Source& source, const std::string& text) {
    InputMethod& method = *source.inputMethod;
    if (!source.keyedSinceCommit.empty()) {
        std::string keyed;
        for (const char32_t point : source.keyedSinceCommit) appendUtf8(keyed, point);
        flush(*source.connection);
        // Keys typed long before, by an earlier command, are shown by now or never will be.
        const auto deadline = source.keyedAt + answerLimit;
        while (!showsBeforeCursor(method, keyed) && readyForText(method) &&
               std::chrono::steady_clock::now() < deadline &&
               awaitEvents(*source.connection, deadline)) {
        }
        if (!showsBeforeCursor(method, keyed) && tracing()) {
            std::string line =
                "wayland typing: the text input did not show the keys before a commit";
            if (tracingText())
                line += " keys=" + traceWord(keyed) + " shown=" + traceWord(method.beforeCursor);
            trace(line);
        }
    }
    source.keyedSinceCommit.clear();
    // The text input went away meanwhile: the commit would reach nobody.
    if (!readyForText(method)) {
        if (tracing()) trace("wayland typing: the text input went away before a commit");
        source.lostText = true;
        return;
    }
    commitText(method, text);
}

// Binds keys to every symbol of the chunk, waiting where the only keys left to bind again are
// still on their way or too recently pressed. False when the keymap has not changed.
bool bindKeys(Source& source, const std::vector<xkb_keysym_t>& keysyms) {
    Keyboard& keyboard = *source.keyboard;
    bool changed = false;
    for (;;) {
        const Added added =
            addKeys(keyboard.keymap, keysyms, {keyboard.delivered, KeyClock::now()});
        changed = changed || added.changed;
        if (added.complete) break;
        if (keyboard.delivered < keyboard.presses) {
            if (!deliver(source)) break;
        } else if (added.retryAt) {
            std::this_thread::sleep_until(*added.retryAt);
        } else {
            break;  // more symbols in one chunk than spare keys: cannot happen with 16 units
        }
    }
    if (changed) uploadKeymap(keyboard);
    return changed;
}

}  // namespace

bool typeUnits(Source& source, const char16_t* units, std::size_t count) {
    Keyboard& keyboard = *source.keyboard;
    const std::vector<Step> steps = stepsFor(source, codePoints(units, count));
    std::vector<xkb_keysym_t> keysyms;
    for (const Step& step : steps) {
        if (const auto* key = std::get_if<Key>(&step)) keysyms.push_back(key->keysym);
    }
    // A held key would change meaning under a new keymap: then only what has a key is typed.
    const bool grown = keyboard.held.empty() && bindKeys(source, keysyms);
    if (source.stalled) return grown;
    const xkb_mod_mask_t held = keyboard.modifiers;
    for (const Step& step : steps) {
        if (const auto* text = std::get_if<std::string>(&step)) {
            commitAfterKeys(source, *text);
            continue;
        }
        const Key& key = std::get<Key>(step);
        noteKeyed(source, key.point);
        const std::optional<Stroke> stroke = strokeFor(keyboard.keymap, key.keysym);
        if (!stroke) {
            source.lostText = true;
            continue;
        }
        if (keyboard.modifiers != stroke->modifiers) setModifiers(keyboard, stroke->modifiers);
        pressKey(keyboard, stroke->keycode);
        releaseKey(keyboard, stroke->keycode);
    }
    if (keyboard.modifiers != held) setModifiers(keyboard, held);
    if (source.lostText && tracing()) trace("wayland typing: a character had no key");
    return grown;
}

}  // namespace platform::wayland
