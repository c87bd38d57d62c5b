// Modifier names as key combinations and modified clicks spell them ("cmd", "ctrl", "alt",
// "shift", "fn"), joined by "+", and the keys that hold them around a pointer action.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace input {

// Splits at every "+" that stands as a character of its own: a "+" carrying a combining mark is
// part of a larger character, not a separator. Empty pieces are dropped; each piece comes in its
// canonical decomposed form.
std::vector<std::string> splitPieces(const std::string& text);

std::optional<uint64_t> modifierFlagOf(const std::string& name);

// The flags of a text of modifier names joined by "+" ("" holds none); nothing when a piece is
// not a modifier name.
std::optional<uint64_t> modifierFlags(const std::string& text);

// Presses (or releases, in the reverse order) the key of every modifier in `flags`, each event
// carrying the flags held after it, so that applications that read the keyboard's state and
// those that read an event's flags both see the modifiers.
void holdModifiers(uint64_t flags, bool down);

}  // namespace input
