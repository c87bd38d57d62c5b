// A text typed where the keyboard layout lacks characters: the layout's keys for what it has,
// the rest committed through the helper's IBus engine. Shared by the display servers whose
// compositors hand their clients' text input to IBus; each presses keys its own way.
#pragma once

#include <cstdint>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ibus {

// The code points of the units, a surrogate pair split across two strings joined through
// `pendingHigh` (a high surrogate that ended the last text); a surrogate left unpaired is dropped.
std::u32string codePoints(char16_t& pendingHigh, std::u16string_view units);

// How a text's characters go: as keys, or committed as text.
struct TextPiece {
    std::vector<uint32_t> keysyms;  // keys to press and release, when not a text
    std::string text;               // UTF-8 to commit
    bool lost = false;              // characters were left out: the layout has no key for them
    friend bool operator==(const TextPiece&, const TextPiece&) = default;
};
// `committing`: the helper's engine stands in, and every character is committed, line feeds and
// tabs too, but those of the keys that edit (BackSpace, Escape, Delete), which are pressed.
// Otherwise the characters of the US layout are pressed and the rest are lost.
std::vector<TextPiece> textPieces(std::u32string_view points, bool committing);

// The characters the US layout types with Shift.
bool needsShift(uint32_t keysym);

// A text as a server types it: its pieces, and whether the helper's engine stands in for them.
// Everything goes through the engine when it can stand in: keys on their way pass the session's
// input method, which holds them back while the modifiers go on ahead, so that a shifted key may
// arrive unshifted.
struct TextToType {
    std::vector<TextPiece> pieces;
    bool committing = false;
};
TextToType textToType(std::u32string_view points);

// How a server presses one key by keysym (down or up), and whether it holds a key of a keysym.
// `losesLevelShift`: the server presses a level's Shift for a keysym itself but may lose it when
// the next key comes soon after (mutter), so that the helper holds a Shift of its own around the
// US layout's shifted characters. A server that presses the key and level its keymap has for the
// keysym (KWin's fake input, through the seat's keymap) needs none: a Shift around a key found at
// its first level would give its second one.
struct KeyPoster {
    std::function<void(uint32_t keysym, bool down)> post;
    std::function<bool(uint32_t keysym)> held;
    bool losesLevelShift = false;
};

// Types the pieces, through the engine when `committing`: each key is then waited for at the
// engine before the next commit, which would otherwise overtake it. Without the engine, the keys
// of shifted characters get a Shift of the helper's around them where the server loses its own.
// `landing`: how long the compositor gets to send on a key that passed the engine. False when
// any character was lost; the trace names `server`.
bool typePieces(const std::vector<TextPiece>& pieces, bool committing, const KeyPoster& keys,
                std::chrono::milliseconds landing, std::string_view server);

}  // namespace platform::ibus
