// The helper as the seat's input method: the way to hand a text input (text-input-v3) characters
// that a key cannot carry whole. Chromium makes a key's character 16 bits wide, so a character
// past U+FFFF typed as a key arrives as another one; committed as text it arrives as it is.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wayland/connection_wayland.h"

struct zwp_input_method_v2;

namespace platform::wayland {

struct InputMethod {
    zwp_input_method_v2* object = nullptr;
    // The compositor's "done" events so far: a commit names the state it was made against by
    // their count.
    uint32_t dones = 0;
    // Whether a text input of the focused window has asked for an input method, as the last
    // "done" applied it; `pendingActive` is what the events since then say.
    bool active = false;
    bool pendingActive = false;
    // The text before the cursor, where the text input tells it (GTK does, Chromium does not),
    // as of the last "done".
    bool toldSurrounding = false;
    std::string beforeCursor;
    bool pendingToldSurrounding = false;
    std::string pendingBeforeCursor;
    // Another input method has the seat: this one is never active.
    bool unavailable = false;
    // Commits sent and not yet confirmed taken, and whether the text input went away while one
    // of them was still unconfirmed: the compositor may have taken it after, when it reached
    // nobody.
    unsigned commitsUnchecked = 0;
    bool interrupted = false;
};

// Asks the compositor to make the helper the seat's input method; null when it offers none.
InputMethod* createInputMethod(Connection& connection);

// Whether a commit now goes to a text input: the helper has read what the compositor sent
// (the caller reads it first) and the last state it applied had one active.
bool readyForText(const InputMethod& method);

// Whether the text input has shown `typed` (UTF-8) just before its cursor, as far as it tells:
// true too when it does not tell its text.
bool showsBeforeCursor(const InputMethod& method, const std::string& typed);

// Sends the UTF-8 text to the active text input as one commit, against the state of the last
// "done".
void commitText(InputMethod& method, const std::string& text);

// After a round trip the compositor answered: it has handed on every commit before it, to the
// text input that was active then.
void commitsTaken(InputMethod& method);

// Whether no commit since the last call may have missed its text input: none was followed by the
// text input going away before a round trip confirmed it taken. Starts the next count.
bool commitsKept(InputMethod& method);

}  // namespace platform::wayland
