#include "platform/gnome/events_gnome.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/display/held_input.h"
#include "platform/gnome/portal_gnome.h"
#include "platform/ibus/text_ibus.h"
#include "platform/ibus/typing_ibus.h"
#include "platform/posix/termination_posix.h"
#include "platform/trace.h"

namespace platform::gnome {

namespace {

// How long the shell gets to send on a key that passed the helper's engine.
constexpr std::chrono::milliseconds keyLanding{10};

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

bool holds(const Source& source, uint32_t keysym) {
    return std::find(source.heldKeysyms.begin(), source.heldKeysyms.end(), keysym) !=
           source.heldKeysyms.end();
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
    posix::releaseAtEnd(releaseEverything, "gnome");
}

}  // namespace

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
        const uint32_t code = display::evdevButton(button);
        display::noteButton(source.heldButtons, code, down);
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
        pressed =
            display::PressedKeys{keysym,
                                 display::pressModifiers(
                                     modifiers, [&](uint32_t key) { return holds(source, key); },
                                     [&](uint32_t key) {
                                         pressKeysym(source, key);
                                         return true;
                                     }),
                                 0};
        pressKeysym(source, keysym);
        return Then::settle;
    });
    return pressed;
}

void releaseCombination(platform::EventSource& handle, const display::PressedKeys& keys) {
    posting(handle, false, [&](Source& source) {
        display::releaseInOrder(keys, [&](uint32_t keysym) { releaseKeysym(source, keysym); });
        return Then::settle;
    });
}

// Without the engine, mutter's own level Shift for a keysym is lost when the next key comes soon
// after (seen: "WW" arrived as "ww"), and the helper's Shift around the key holds.
void typeText(platform::EventSource& handle, std::u16string_view units) {
    Source& source = static_cast<Source&>(handle);
    const std::u32string points = ibus::codePoints(source.pendingHigh, units);
    if (points.empty()) return;
    // Without a session nothing of the text arrives; the helper's engine is not put in the
    // user's place for it.
    if (!sessionRuns(source)) {
        source.textLost = true;
        return;
    }
    const ibus::TextToType text = ibus::textToType(points);
    const bool posted = posting(handle, text.committing, [&](Source& source) {
        const ibus::KeyPoster keys{
            [&](uint32_t keysym, bool down) { notifyKeysym(*source.desktop, keysym, down); },
            [&](uint32_t keysym) { return holds(source, keysym); }, true};
        if (!ibus::typePieces(text.pieces, text.committing, keys, keyLanding, "gnome"))
            source.textLost = true;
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
