// What the helper holds down, released at the end. The console's control handler runs on a
// thread of its own while the request loop may be sending; one lock keeps the two apart, and
// once the end has come the loop's later inputs are dropped, so that nothing is pressed again
// after the release.
//
// Availability: SendInput needs Windows 2000; SetConsoleCtrlHandler dates from Windows XP and
// earlier.
#include "platform/windows/held_windows.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/trace.h"

namespace platform::windows {

namespace {

struct HeldKey {
    WORD virtualKey;
    WORD scan;
    DWORD flags;  // the extended-key flag it went down with
};

std::mutex& heldLock() {
    static std::mutex lock;
    return lock;
}
std::vector<HeldKey> heldKeys;
bool leftHeld = false;
bool rightHeld = false;
bool middleHeld = false;
bool ended = false;

void noteKey(const KEYBDINPUT& key) {
    if (key.dwFlags & KEYEVENTF_UNICODE) return;
    const auto same = [&](const HeldKey& held) { return held.virtualKey == key.wVk; };
    heldKeys.erase(std::remove_if(heldKeys.begin(), heldKeys.end(), same), heldKeys.end());
    if (!(key.dwFlags & KEYEVENTF_KEYUP)) {
        heldKeys.push_back({key.wVk, key.wScan, key.dwFlags & KEYEVENTF_EXTENDEDKEY});
    }
}

void noteButtons(const MOUSEINPUT& mouse) {
    if (mouse.dwFlags & MOUSEEVENTF_LEFTDOWN) leftHeld = true;
    if (mouse.dwFlags & MOUSEEVENTF_LEFTUP) leftHeld = false;
    if (mouse.dwFlags & MOUSEEVENTF_RIGHTDOWN) rightHeld = true;
    if (mouse.dwFlags & MOUSEEVENTF_RIGHTUP) rightHeld = false;
    if (mouse.dwFlags & MOUSEEVENTF_MIDDLEDOWN) middleHeld = true;
    if (mouse.dwFlags & MOUSEEVENTF_MIDDLEUP) middleHeld = false;
}

UINT sendLocked(const std::vector<INPUT>& inputs) {
    if (inputs.empty()) return 0;
    const UINT taken = SendInput(static_cast<UINT>(inputs.size()),
                                 const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
    // What the system took is what is down now; the rest never arrived.
    for (UINT i = 0; i < taken; ++i) {
        if (inputs[i].type == INPUT_KEYBOARD) noteKey(inputs[i].ki);
        if (inputs[i].type == INPUT_MOUSE) noteButtons(inputs[i].mi);
    }
    return taken;
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    if (platform::tracing()) platform::trace("windows console event=" + std::to_string(event));
    releaseHeld(true);
    // The system's own handler then ends the process as it would have.
    return FALSE;
}

}  // namespace

bool sendInputs(const std::vector<INPUT>& inputs) {
    const std::lock_guard lock{heldLock()};
    if (ended) return false;
    const UINT taken = sendLocked(inputs);
    if (taken == inputs.size()) return true;
    if (platform::tracing()) {
        platform::trace("windows SendInput took " + std::to_string(taken) + " of " +
                        std::to_string(inputs.size()) + " error=" + std::to_string(GetLastError()));
    }
    return false;
}

void releaseHeld(bool ending) {
    const std::lock_guard lock{heldLock()};
    if (ended) return;
    std::vector<INPUT> ups;
    for (auto key = heldKeys.rbegin(); key != heldKeys.rend(); ++key) {
        INPUT up{};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = key->virtualKey;
        up.ki.wScan = key->scan;
        up.ki.dwFlags = key->flags | KEYEVENTF_KEYUP;
        ups.push_back(up);
    }
    auto button = [&](bool held, DWORD flag) {
        if (!held) return;
        INPUT up{};
        up.type = INPUT_MOUSE;
        up.mi.dwFlags = flag;
        ups.push_back(up);
    };
    button(leftHeld, MOUSEEVENTF_LEFTUP);
    button(rightHeld, MOUSEEVENTF_RIGHTUP);
    button(middleHeld, MOUSEEVENTF_MIDDLEUP);
    if (!ups.empty() && platform::tracing()) {
        platform::trace("windows releasing " + std::to_string(ups.size()) + " held");
    }
    sendLocked(ups);
    ended = ending;
}

void releaseHeldAtEnd() {
    std::atexit([] { releaseHeld(true); });
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

}  // namespace platform::windows
