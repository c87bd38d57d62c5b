// Key codes to virtual keys. The program's key codes are the first platform's ANSI positions;
// each stands for the character it types on the US layout, or for a named key.
//
// Availability: VkKeyScanExW dates from Windows 2000.
#include "platform/windows/keys_windows.h"

#include <algorithm>
#include <iterator>

namespace platform::windows {

namespace {

struct KeyName {
    uint16_t code;
    wchar_t character;  // 0 for a named key
    WORD virtualKey;    // the named key's, or the US layout's key for the character
};

// clang-format off
constexpr KeyName keys[] = {
    {0, L'a', 'A'},   {1, L's', 'S'},   {2, L'd', 'D'},   {3, L'f', 'F'},   {4, L'h', 'H'},
    {5, L'g', 'G'},   {6, L'z', 'Z'},   {7, L'x', 'X'},   {8, L'c', 'C'},   {9, L'v', 'V'},
    {11, L'b', 'B'},  {12, L'q', 'Q'},  {13, L'w', 'W'},  {14, L'e', 'E'},  {15, L'r', 'R'},
    {16, L'y', 'Y'},  {17, L't', 'T'},  {18, L'1', '1'},  {19, L'2', '2'},  {20, L'3', '3'},
    {21, L'4', '4'},  {22, L'6', '6'},  {23, L'5', '5'},  {24, L'=', VK_OEM_PLUS},
    {25, L'9', '9'},  {26, L'7', '7'},  {27, L'-', VK_OEM_MINUS},        {28, L'8', '8'},
    {29, L'0', '0'},  {30, L']', VK_OEM_6},             {31, L'o', 'O'},  {32, L'u', 'U'},
    {33, L'[', VK_OEM_4},              {34, L'i', 'I'},  {35, L'p', 'P'},
    {36, 0, VK_RETURN},                {37, L'l', 'L'},  {38, L'j', 'J'},
    {39, L'\'', VK_OEM_7},             {40, L'k', 'K'},  {41, L';', VK_OEM_1},
    {42, L'\\', VK_OEM_5},             {43, L',', VK_OEM_COMMA},
    {44, L'/', VK_OEM_2},              {45, L'n', 'N'},  {46, L'm', 'M'},
    {47, L'.', VK_OEM_PERIOD},         {48, 0, VK_TAB},  {49, 0, VK_SPACE},
    {50, L'`', VK_OEM_3},              {51, 0, VK_BACK}, {53, 0, VK_ESCAPE},
    {96, 0, VK_F5},   {97, 0, VK_F6},   {98, 0, VK_F7},   {99, 0, VK_F3},   {100, 0, VK_F8},
    {101, 0, VK_F9},  {103, 0, VK_F11}, {109, 0, VK_F10}, {111, 0, VK_F12},
    {115, 0, VK_HOME}, {116, 0, VK_PRIOR}, {117, 0, VK_DELETE}, {118, 0, VK_F4},
    {119, 0, VK_END}, {120, 0, VK_F2},  {121, 0, VK_NEXT}, {122, 0, VK_F1},
    {123, 0, VK_LEFT}, {124, 0, VK_RIGHT}, {125, 0, VK_DOWN}, {126, 0, VK_UP},
    // The modifier keys themselves, held around a modified click or drag.
    {55, 0, VK_LWIN}, {56, 0, VK_LSHIFT}, {58, 0, VK_LMENU}, {59, 0, VK_LCONTROL},
};
// clang-format on

}  // namespace

std::optional<KeyStroke> strokeFor(uint16_t keyCode, HKL layout) {
    const auto key = std::find_if(std::begin(keys), std::end(keys),
                                  [keyCode](const KeyName& k) { return k.code == keyCode; });
    if (key == std::end(keys)) return std::nullopt;
    if (key->character == 0) return KeyStroke{key->virtualKey};
    // The low byte is the virtual key, the high byte the shift state it needs: 1 Shift,
    // 2 Ctrl, 4 Alt; -1 in both when no key of the layout types the character.
    const SHORT scanned = VkKeyScanExW(key->character, layout);
    const BYTE virtualKey = LOBYTE(scanned);
    const BYTE state = HIBYTE(scanned);
    if (scanned == -1 || virtualKey == 0xFF || (state & ~0x07)) return KeyStroke{key->virtualKey};
    return KeyStroke{virtualKey, (state & 1) != 0, (state & 2) != 0, (state & 4) != 0};
}

bool isModifierKey(WORD virtualKey) {
    return virtualKey == VK_LWIN || virtualKey == VK_LSHIFT || virtualKey == VK_LMENU ||
           virtualKey == VK_LCONTROL;
}

bool isExtendedKey(WORD virtualKey) {
    switch (virtualKey) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_INSERT:
        case VK_DELETE:
        case VK_LWIN:
        case VK_RWIN:
        case VK_RCONTROL:
        case VK_RMENU:
        case VK_DIVIDE:
        case VK_NUMLOCK:
            return true;
        default:
            return false;
    }
}

}  // namespace platform::windows
