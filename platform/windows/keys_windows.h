// Which Windows key a key code of the program's table stands for, on the layout in use.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace platform::windows {

struct KeyStroke {
    WORD virtualKey = 0;
    // The modifiers the layout needs for the key's character (AltGr is Ctrl with Alt).
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// The named keys by their fixed virtual keys; the character keys through `layout`, so that the
// key that types "z" on a German layout is the one pressed for "z". A character the layout has
// no key for takes the key at its place on the US layout.
std::optional<KeyStroke> strokeFor(uint16_t keyCode, HKL layout);

// Whether the key is one of the modifier keys the program presses on their own.
bool isModifierKey(WORD virtualKey);

// Whether the key sits in the extended block (arrows, the navigation keys, the Windows keys),
// which its events must say.
bool isExtendedKey(WORD virtualKey);

}  // namespace platform::windows
