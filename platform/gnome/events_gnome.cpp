#include "platform/gnome/events_gnome.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/gnome/portal_gnome.h"
#include "platform/ibus/text_ibus.h"
#include "platform/posix/termination_posix.h"
#include "platform/trace.h"

namespace platform::gnome {

namespace {

constexpr uint32_t keysymReturn = 0xff0d;
constexpr uint32_t keysymTab = 0xff09;
constexpr uint32_t keysymBackSpace = 0xff08;
constexpr uint32_t keysymEscape = 0xff1b;
constexpr uint32_t keysymDelete = 0xffff;
constexpr uint32_t keysymShift = 0xffe1;
// How long the shell gets to send on a key that passed the helper's engine.
constexpr std::chrono::milliseconds keyLanding{10};

// The characters the US layout types with Shift. mutter adds the level's Shift to a keysym by
// itself, but loses it when the next key comes soon after (seen: "WW" arrived as "ww"); Shift
// pressed by the helper around the key holds.
bool needsShift(uint32_t keysym) {
    if (keysym >= 'A' && keysym <= 'Z') return true;
    if (keysym >= 0x7F) return false;
    return std::string_view("~!@#$%^&*()_+{}|:\"<>?").find(static_cast<char>(keysym)) !=
           std::string_view::npos;
}

bool isHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code points of the units, a surrogate pair split across two strings joined; a surrogate
// left unpaired is dropped.
std::u32string codePoints(Source& source, std::u16string_view units) {
    std::u32string points;
    for (const char16_t unit : units) {
        const char16_t high = std::exchange(source.pendingHigh, 0);
        if (isHigh(unit)) {
            source.pendingHigh = unit;
        } else if (isLow(unit)) {
            if (high)
                points.push_back(0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

// The keys that edit rather than write: their characters are no text to commit.
std::optional<uint32_t> editingKeysym(char32_t point) {
    switch (point) {
        case U'\b':
            return keysymBackSpace;
        case 0x1B:
            return keysymEscape;
        case 0x7F:
            return keysymDelete;
    }
    return std::nullopt;
}

// The keysym of a character the layout types, as the US layout has it: printable ASCII, and the
// keys of line feed, tab and the editing keys.
std::optional<uint32_t> layoutKeysym(char32_t point) {
    if (point >= 0x20 && point < 0x7F) return point;
    if (point == U'\n' || point == U'\r') return keysymReturn;
    if (point == U'\t') return keysymTab;
    return editingKeysym(point);
}

// Control characters with no key of their own are dropped, as on the other servers.
bool isDropped(char32_t point) {
    if (layoutKeysym(point)) return false;
    return point < 0x20 || (point >= 0x80 && point < 0xA0);
}

void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// Whether a session takes the events. The portal's starts on the first event only when a kept
// token lets it start without asking: the user is asked at the prompt, not by an event.
bool sessionRuns(Source& source) {
    RemoteDesktop& desktop = *source.desktop;
    if (!desktop.running && !startPortalSession(desktop, false)) return false;
    return !desktop.lost;
}

// Holds the request thread's posting, marks when it began, and waits for mutter to have handled
// it unless it is a step of a drag, whose release at the end waits for them all. The helper's
// engine gives the user's back before any other input, which must meet the user's engine.
enum class Then { settle, send };
template <typename Post>
bool posting(platform::EventSource& handle, bool keepsEngine, Post post) {
    Source& source = static_cast<Source&>(handle);
    if (!sessionRuns(source)) return false;
    if (!keepsEngine) ibus::giveBackEngine();
    source.postStarted = posix::MonotonicClock::now();
    if (post(source) == Then::settle) settle(*source.desktop);
    return true;
}

void pressKeysym(Source& source, uint32_t keysym) {
    notifyKeysym(*source.desktop, keysym, true);
    source.heldKeysyms.push_back(keysym);
}

void releaseKeysym(Source& source, uint32_t keysym) {
    const auto held = std::find(source.heldKeysyms.begin(), source.heldKeysyms.end(), keysym);
    if (held == source.heldKeysyms.end()) return;
    source.heldKeysyms.erase(held);
    notifyKeysym(*source.desktop, keysym, false);
}

void moveIfElsewhere(Source& source, Point at) {
    if (source.placed != at) {
        notifyMotion(*source.desktop, at);
        source.placed = at;
    }
}

Source* endingSource = nullptr;

// Nothing stays pressed and no engine stays in the user's place when the helper ends.
void releaseEverything() {
    Source& source = *endingSource;
    ibus::leave();
    if (!source.desktop->running || source.desktop->lost) return;
    for (auto keysym = source.heldKeysyms.rbegin(); keysym != source.heldKeysyms.rend(); ++keysym)
        notifyKeysym(*source.desktop, *keysym, false);
    for (const uint32_t button : source.heldButtons) notifyButton(*source.desktop, button, false);
    source.heldKeysyms.clear();
    source.heldButtons.clear();
    settle(*source.desktop);
    stopRemoteDesktop(*source.desktop);
}

void cleanUpAtEnd(Source& source) {
    endingSource = &source;
    std::atexit(releaseEverything);
    posix::onTerminationSignal([](int number) {
        if (tracing()) trace("gnome signal " + std::to_string(number) + ": releasing");
        releaseEverything();
    });
}

}  // namespace

std::vector<TextPiece> textPieces(std::u32string_view points, bool committing) {
    std::vector<TextPiece> pieces;
    const auto keyPiece = [&]() -> TextPiece& {
        if (pieces.empty() || !pieces.back().text.empty()) pieces.emplace_back();
        return pieces.back();
    };
    for (const char32_t point : points) {
        if (isDropped(point)) continue;
        const std::optional<uint32_t> keysym = layoutKeysym(point);
        if (keysym && (!committing || editingKeysym(point))) {
            keyPiece().keysyms.push_back(*keysym);
        } else if (!committing) {
            keyPiece().lost = true;
        } else {
            if (pieces.empty() || !pieces.back().keysyms.empty() || pieces.back().lost)
                pieces.emplace_back();
            appendUtf8(pieces.back().text, point);
        }
    }
    return pieces;
}

namespace {
Source* opened = nullptr;
}  // namespace

Source* openSource(RemoteDesktop* desktop) {
    if (opened || !desktop) return opened;
    auto* source = new Source;
    source->desktop = desktop;
    cleanUpAtEnd(*source);
    ibus::mendLeftBehind();
    opened = source;
    return source;
}

Source* openedSource() { return opened; }

void postMotion(platform::EventSource& handle, Point at, bool dragging) {
    posting(handle, false, [&](Source& source) {
        notifyMotion(*source.desktop, at);
        source.placed = at;
        return dragging ? Then::send : Then::settle;
    });
}

void postButton(platform::EventSource& handle, MouseButton button, bool down, Point at) {
    posting(handle, false, [&](Source& source) {
        moveIfElsewhere(source, at);
        const uint32_t code = button == MouseButton::right    ? BTN_RIGHT
                              : button == MouseButton::center ? BTN_MIDDLE
                                                              : BTN_LEFT;
        auto held = std::find(source.heldButtons.begin(), source.heldButtons.end(), code);
        if (down && held == source.heldButtons.end()) source.heldButtons.push_back(code);
        if (!down && held != source.heldButtons.end()) source.heldButtons.erase(held);
        notifyButton(*source.desktop, code, down);
        return Then::settle;
    });
}

// The interface counts up and left; mutter's wheel counts down and right.
void postScroll(platform::EventSource& handle, int32_t vertical, int32_t horizontal) {
    posting(handle, false, [&](Source& source) {
        if (vertical) notifyWheel(*source.desktop, false, -vertical);
        if (horizontal) notifyWheel(*source.desktop, true, -horizontal);
        return Then::settle;
    });
}

std::optional<display::PressedKeys> pressCombination(platform::EventSource& handle, uint32_t keysym,
                                                     std::span<const display::Modifier> modifiers) {
    std::optional<display::PressedKeys> pressed;
    if (!keysym) return pressed;
    posting(handle, false, [&](Source& source) {
        pressed = display::PressedKeys{keysym, {}, 0};
        for (const display::Modifier modifier : modifiers) {
            const uint32_t key = display::modifierKeysym(modifier);
            if (std::find(source.heldKeysyms.begin(), source.heldKeysyms.end(), key) !=
                source.heldKeysyms.end()) {
                continue;
            }
            pressKeysym(source, key);
            pressed->modifierKeys.push_back(key);
        }
        pressKeysym(source, keysym);
        return Then::settle;
    });
    return pressed;
}

void releaseCombination(platform::EventSource& handle, const display::PressedKeys& keys) {
    posting(handle, false, [&](Source& source) {
        releaseKeysym(source, keys.key);
        for (auto key = keys.modifierKeys.rbegin(); key != keys.modifierKeys.rend(); ++key)
            releaseKeysym(source, *key);
        return Then::settle;
    });
}

// With the helper's engine standing in, keys pass it on their way: each key is waited for there
// before the next commit, which would otherwise overtake it. Only the editing keys go so: a line
// feed or a tab is a character of the text like any other, and committed. Without it, the keys of
// shifted characters get a Shift of the helper's around them: mutter's own level Shift for a keysym
// is lost when the next key comes soon after (seen: "WW" arrived as "ww").
void pressPiece(Source& source, const TextPiece& piece, bool committing) {
    if (committing && !piece.keysyms.empty()) ibus::waitForCommitLanded();
    for (const uint32_t keysym : piece.keysyms) {
        const bool shift = !committing && needsShift(keysym) &&
                           std::find(source.heldKeysyms.begin(), source.heldKeysyms.end(),
                                     keysymShift) == source.heldKeysyms.end();
        const uint64_t seen = committing ? ibus::keysSeen() : 0;
        if (shift) notifyKeysym(*source.desktop, keysymShift, true);
        notifyKeysym(*source.desktop, keysym, true);
        notifyKeysym(*source.desktop, keysym, false);
        if (shift) notifyKeysym(*source.desktop, keysymShift, false);
        if (committing && !ibus::waitForKeysSeen(seen + 2)) {
            if (tracing()) trace("gnome a key did not pass the helper's engine");
        }
    }
    // The shell sends a key on from its main loop after the engine let it pass, where a commit
    // that left later may still overtake it.
    if (committing && !piece.keysyms.empty()) std::this_thread::sleep_for(keyLanding);
}

void typeText(platform::EventSource& handle, std::u16string_view units) {
    Source& source = static_cast<Source&>(handle);
    const std::u32string points = codePoints(source, units);
    if (points.empty()) return;
    // Without a session nothing of the text arrives; the helper's engine is not put in the
    // user's place for it.
    if (!sessionRuns(source)) {
        source.textLost = true;
        return;
    }
    // Everything goes through the engine when it can stand in: keys on their way pass the
    // session's input method, which holds them back while the modifiers go on ahead, so that a
    // shifted key may arrive unshifted.
    const bool committing = ibus::standIn();
    const std::vector<TextPiece> pieces = textPieces(points, committing);
    const bool posted = posting(handle, committing, [&](Source& source) {
        for (const TextPiece& piece : pieces) {
            if (piece.lost) {
                source.textLost = true;
                if (tracing()) trace("gnome a text outside the layout with no IBus to commit it");
            }
            pressPiece(source, piece, committing);
            if (!piece.text.empty() && !ibus::commitText(piece.text)) {
                source.textLost = true;
                if (tracing()) trace("gnome a text could not be committed");
            }
        }
        return Then::settle;
    });
    if (!posted) source.textLost = true;
}

std::optional<posix::MonotonicClock::time_point> takePostStarted() {
    Source* source = openedSource();
    if (!source) return std::nullopt;
    return std::exchange(source->postStarted, std::nullopt);
}

bool deliverPosted() {
    Source* source = openedSource();
    if (!source) return false;
    return !std::exchange(source->textLost, false);
}

}  // namespace platform::gnome
