// Events on Windows: each event records what the input rules set on it, and posting turns it
// into SendInput's inputs. The pointer moves in absolute terms over the whole virtual desktop,
// in physical pixels: the process is per-monitor DPI aware, so that a point means the same
// pixel on every monitor whatever its scale.
//
// Availability: SendInput, GetSystemMetrics with the virtual-screen metrics, MapVirtualKeyExW,
// GetKeyboardLayout and GetForegroundWindow need Windows 2000 or earlier; MOUSEEVENTF_HWHEEL
// needs Windows Vista; SetProcessDpiAwarenessContext with the second per-monitor awareness
// needs Windows 10, version 1703.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/windows/held_windows.h"
#include "platform/windows/keys_windows.h"
#include "platform/windows/pause_windows.h"

namespace platform {

struct EventSource {};

struct Event {
    enum class Kind { mouse, scroll, key } kind = Kind::mouse;
    MouseType mouseType = MouseType::moved;
    MouseButton button = MouseButton::left;
    Point at;
    int32_t verticalLines = 0;
    int32_t horizontalLines = 0;
    uint16_t keyCode = 0;
    bool keyDown = false;
    uint64_t flags = 0;
    bool carriesText = false;
    std::u16string text;
};

namespace {

using windows::KeyStroke;

// A key combination that went down and must come up the same way: the key as the layout gave
// it and the modifiers pressed for it, in the order they went down.
struct Combo {
    uint16_t code;
    WORD key;
    std::vector<WORD> modifiers;
};
std::vector<Combo> combos;

// Flags in the order their modifier keys go down. The first platform's command key is the
// Windows key, as Linux's is Super; its function key has no virtual key.
constexpr std::pair<uint64_t, WORD> modifierKeys[] = {
    {eventFlag::command, VK_LWIN},
    {eventFlag::control, VK_LCONTROL},
    {eventFlag::alternate, VK_LMENU},
    {eventFlag::shift, VK_LSHIFT},
};

Event* newEvent(Event::Kind kind) {
    auto* event = new Event;
    event->kind = kind;
    return event;
}

// The layout of the thread that owns the foreground window, which is the one that will read
// the keys; the helper's own when there is no such window.
HKL currentLayout() {
    const HWND foreground = GetForegroundWindow();
    const DWORD thread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    return GetKeyboardLayout(thread);
}

INPUT keyInput(WORD virtualKey, bool down, HKL layout) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, layout));
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) |
                       (windows::isExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

INPUT unitInput(wchar_t unit, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = unit;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (down ? 0 : KEYEVENTF_KEYUP);
    return input;
}

// A point on the virtual desktop as SendInput's absolute coordinates, 0 to 65535 over its
// width and height. The system takes a coordinate n to the pixel n * size / 65536, so each pixel
// is given by the middle of its share, which lands on it however the system rounds.
LONG normalised(double value, int origin, int size) {
    if (size <= 0) return 0;
    const double pixel = std::floor(value + 0.5) - origin;
    const double middle = (pixel * 2 + 1) * 65536.0 / (2.0 * size);
    return static_cast<LONG>(std::clamp(std::floor(middle), 0.0, 65535.0));
}

INPUT pointerInput(Point at, DWORD buttons) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx =
        normalised(at.x, GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    input.mi.dy =
        normalised(at.y, GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | buttons;
    return input;
}

DWORD buttonFlags(MouseType type) {
    switch (type) {
        case MouseType::leftDown:
            return MOUSEEVENTF_LEFTDOWN;
        case MouseType::leftUp:
            return MOUSEEVENTF_LEFTUP;
        case MouseType::rightDown:
            return MOUSEEVENTF_RIGHTDOWN;
        case MouseType::rightUp:
            return MOUSEEVENTF_RIGHTUP;
        case MouseType::otherDown:
            return MOUSEEVENTF_MIDDLEDOWN;
        case MouseType::otherUp:
            return MOUSEEVENTF_MIDDLEUP;
        case MouseType::moved:
        case MouseType::leftDragged:
        case MouseType::rightDragged:
        case MouseType::otherDragged:
            return 0;
    }
    return 0;
}

// Lines as wheel notches, WHEEL_DELTA each; a count too large for one input's 32 bits goes in
// as many as it takes. The vertical wheel turns away from the user for a positive count, as the
// first platform's wheel 1 scrolls up; its wheel 2 scrolls left for a positive count, where the
// horizontal wheel of Windows tilts right.
void addWheel(std::vector<INPUT>& inputs, int64_t lines, DWORD flag) {
    constexpr int64_t mostPerInput = INT32_MAX / WHEEL_DELTA;
    while (lines != 0) {
        const int64_t step = std::clamp(lines, -mostPerInput, mostPerInput);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flag;
        input.mi.mouseData = static_cast<DWORD>(static_cast<int32_t>(step * WHEEL_DELTA));
        inputs.push_back(input);
        lines -= step;
    }
}

// Enter and Tab go as their keys, whose key-down messages controls and browsers act on; every
// other unit as itself, a surrogate pair as its two halves.
void addUnits(std::vector<INPUT>& inputs, const std::u16string& text, HKL layout) {
    for (const char16_t unit : text) {
        if (unit == u'\n' || unit == u'\r' || unit == u'\t') {
            const WORD key = unit == u'\t' ? VK_TAB : VK_RETURN;
            inputs.push_back(keyInput(key, true, layout));
            inputs.push_back(keyInput(key, false, layout));
        } else {
            inputs.push_back(unitInput(static_cast<wchar_t>(unit), true));
            inputs.push_back(unitInput(static_cast<wchar_t>(unit), false));
        }
    }
}

void pressCombo(const Event& event, std::vector<INPUT>& inputs) {
    const HKL layout = currentLayout();
    const std::optional<KeyStroke> stroke = windows::strokeFor(event.keyCode, layout);
    if (!stroke) return;
    // A modifier key held around a click or drag goes down alone: its event's flags name the
    // modifier itself.
    if (windows::isModifierKey(stroke->virtualKey)) {
        inputs.push_back(keyInput(stroke->virtualKey, true, layout));
        return;
    }
    Combo combo{event.keyCode, stroke->virtualKey, {}};
    auto press = [&](WORD modifier) {
        if (std::find(combo.modifiers.begin(), combo.modifiers.end(), modifier) !=
            combo.modifiers.end()) {
            return;
        }
        inputs.push_back(keyInput(modifier, true, layout));
        combo.modifiers.push_back(modifier);
    };
    for (const auto& [flag, modifier] : modifierKeys) {
        if (event.flags & flag) press(modifier);
    }
    if (stroke->control) press(VK_LCONTROL);
    if (stroke->alt) press(VK_LMENU);
    if (stroke->shift) press(VK_LSHIFT);
    inputs.push_back(keyInput(stroke->virtualKey, true, layout));
    combos.push_back(std::move(combo));
}

void releaseCombo(const Event& event, std::vector<INPUT>& inputs) {
    const HKL layout = currentLayout();
    const std::optional<KeyStroke> stroke = windows::strokeFor(event.keyCode, layout);
    if (stroke && windows::isModifierKey(stroke->virtualKey)) {
        inputs.push_back(keyInput(stroke->virtualKey, false, layout));
        return;
    }
    for (auto combo = combos.rbegin(); combo != combos.rend(); ++combo) {
        if (combo->code != event.keyCode) continue;
        inputs.push_back(keyInput(combo->key, false, layout));
        for (auto modifier = combo->modifiers.rbegin(); modifier != combo->modifiers.rend();
             ++modifier) {
            inputs.push_back(keyInput(*modifier, false, layout));
        }
        combos.erase(std::next(combo).base());
        return;
    }
}

std::vector<INPUT> inputsOf(const Event& event) {
    std::vector<INPUT> inputs;
    switch (event.kind) {
        case Event::Kind::mouse:
            inputs.push_back(pointerInput(event.at, buttonFlags(event.mouseType)));
            break;
        case Event::Kind::scroll:
            addWheel(inputs, event.verticalLines, MOUSEEVENTF_WHEEL);
            addWheel(inputs, -static_cast<int64_t>(event.horizontalLines), MOUSEEVENTF_HWHEEL);
            break;
        case Event::Kind::key:
            if (event.carriesText) {
                // The characters go on key-down; the key-up that carries them again adds nothing.
                if (event.keyDown) addUnits(inputs, event.text, currentLayout());
            } else if (event.keyDown) {
                pressCombo(event, inputs);
            } else {
                releaseCombo(event, inputs);
            }
            break;
    }
    return inputs;
}

}  // namespace

// The one source stands for the process: made once, at start-up, which is also when the
// process declares its DPI awareness (before any window or metric is asked for) and arranges
// for what it holds to be let go at the end.
EventSource* createEventSource() {
    static EventSource source;
    if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
        SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    }
    windows::releaseHeldAtEnd();
    return &source;
}

Event* createMouseEvent(EventSource*, MouseType type, Point at, MouseButton button) {
    Event* event = newEvent(Event::Kind::mouse);
    event->mouseType = type;
    event->button = button;
    event->at = at;
    return event;
}

// Windows counts clicks itself: a press within the double-click time and rectangle of the one
// before is a double click to a window that asks for them, and the click rules' pauses keep
// every press of a count well within both.
void setClickState(Event*, int64_t) {}

Event* createScrollEvent(EventSource*, int32_t wheel1, int32_t wheel2, int32_t) {
    Event* event = newEvent(Event::Kind::scroll);
    event->verticalLines = wheel1;
    event->horizontalLines = wheel2;
    return event;
}

Event* createKeyboardEvent(EventSource*, uint16_t keyCode, bool keyDown) {
    Event* event = newEvent(Event::Kind::key);
    event->keyCode = keyCode;
    event->keyDown = keyDown;
    return event;
}

void setUnicodeString(Event* event, const char16_t* units, std::size_t count) {
    if (!event) return;
    event->carriesText = true;
    event->text.assign(units, count);
}

void setFlags(Event* event, uint64_t flags) {
    if (event) event->flags = flags;
}

namespace {

// Whether SendInput refused any input since the last deliverPosted. Only the request loop's
// thread posts.
bool inputLost = false;

}  // namespace

void postEvent(Event* event) {
    if (!event) return;
    const bool repeatsText =
        event->kind == Event::Kind::key && event->carriesText && !event->keyDown;
    if (!repeatsText) windows::notePostStarted();
    const std::vector<INPUT> inputs = inputsOf(*event);
    if (!inputs.empty() && !windows::sendInputs(inputs)) inputLost = true;
}

// SendInput puts the inputs into the system's input stream before it returns, so there is
// nothing to wait for: what it did not take is lost. Input that UIPI keeps from an elevated
// window counts as taken, since SendInput does not say.
bool deliverPosted() {
    const bool delivered = !inputLost;
    inputLost = false;
    return delivered;
}

void releaseEvent(Event* event) { delete event; }

}  // namespace platform
