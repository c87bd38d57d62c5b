#include "platform/x11/input/cleanup_x11.h"

#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "platform/posix/termination_posix.h"
#include "platform/trace.h"
#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/held_x11.h"
#include "platform/x11/input/spare_idle_x11.h"

namespace platform::x11 {

namespace {

constexpr std::string_view xtestKeyboard = "Virtual core XTEST keyboard";
constexpr std::string_view xtestPointer = "Virtual core XTEST pointer";

bool isDown(const unsigned char* bits, int index) { return bits[index / 8] & (1 << (index % 8)); }

void traceReleased(const char* what, int number) {
    if (tracing()) {
        trace(std::string("x11 released ") + what + "=" + std::to_string(number) +
              " left pressed by an earlier run");
    }
}

// What the XTest slave devices hold down: they keep their own state, apart from the physical
// devices, so releasing it undoes a killed run without touching anyone's real keys.
void readDeviceState(Display* display, XID id, Held& down) {
    XDevice* device = XOpenDevice(display, id);
    if (!device) return;
    XDeviceState* state = XQueryDeviceState(display, device);
    if (state) {
        auto* item = reinterpret_cast<char*>(state->data);
        for (int i = 0; i < state->num_classes; ++i) {
            auto* input = reinterpret_cast<XInputClass*>(item);
            if (input->c_class == KeyClass) {
                auto* keys = reinterpret_cast<XKeyState*>(input);
                for (int key = 8; key < keys->num_keys && key < 256; ++key) {
                    if (isDown(reinterpret_cast<unsigned char*>(keys->keys), key)) {
                        down.keys.push_back(static_cast<KeyCode>(key));
                    }
                }
            } else if (input->c_class == ButtonClass) {
                auto* buttons = reinterpret_cast<XButtonState*>(input);
                for (int button = 1; button <= buttons->num_buttons; ++button) {
                    if (isDown(reinterpret_cast<unsigned char*>(buttons->buttons), button)) {
                        down.buttons.push_back(static_cast<unsigned>(button));
                    }
                }
            }
            item += input->length;
        }
        XFreeDeviceState(state);
    }
    XCloseDevice(display, device);
}

Held xtestDevicesDown(Display* display) {
    Held down;
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return down;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    if (!devices) return down;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        const bool slave = device.use == XISlaveKeyboard || device.use == XISlavePointer;
        if (slave && (device.name == xtestKeyboard || device.name == xtestPointer)) {
            readDeviceState(display, static_cast<XID>(device.deviceid), down);
        }
    }
    XIFreeDeviceInfo(devices);
    return down;
}

template <typename T>
bool contains(const std::vector<T>& values, T value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Releases what the XTest devices hold for runs that are gone. Another helper on the display
// records what it holds before pressing it, and the devices are read first: whatever is down
// then and on no live run's record belongs to no live run.
void releaseAbandonedPresses(Display* display, SpareRecord& record) {
    const Held down = xtestDevicesDown(display);
    if (down.keys.empty() && down.buttons.empty()) return;
    const std::set<Window> alive = liveRuns(display, record, otherRuns(display, record));
    const Held live = heldBy(display, record, {alive.begin(), alive.end()});
    for (KeyCode key : down.keys) {
        if (contains(live.keys, key)) continue;
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        traceReleased("keycode", key);
    }
    for (unsigned button : down.buttons) {
        if (contains(live.buttons, button)) continue;
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        traceReleased("button", static_cast<int>(button));
    }
    XSync(display, False);
}

// The caller holds the display lock.
void cleanUp(EventSource& source) {
    if (source.lost) return;
    releaseHeld(source);
    restoreSpares(source.display, source.keymap, source.spares, {});
}

void cleanUpAtExit() {
    EventSource* source = openedEventSource();
    if (!source) return;
    const std::lock_guard<std::timed_mutex> lock{displayLock()};
    cleanUp(*source);
}

void watchTerminationSignals(EventSource& source) {
    // The lock stays taken, so the request thread posts nothing more. The request thread holds
    // it through one posted event, which for a chunk of new characters can take a couple of
    // seconds of spare reuse waits; a thread stuck in a call to a server that no longer answers
    // would hold it for ever, and then the process ends without clean-up rather than not at all.
    posix::onTerminationSignal([&source](int number) {
        if (tracing()) trace("x11 signal " + std::to_string(number) + ": releasing and restoring");
        if (displayLock().try_lock_for(std::chrono::seconds(3))) {
            cleanUp(source);
        } else if (tracing()) {
            trace("x11 signal " + std::to_string(number) + ": the display did not answer");
        }
    });
}

}  // namespace

void prepareSource(EventSource& source) {
    loadKeymap(source.display, source.keymap);
    // This run's owner window is made only after the leftovers are undone: the server hands a
    // new connection the identifiers of one that has ended, so the window of a run killed just
    // before could come back as this run's and pass for alive.
    releaseAbandonedPresses(source.display, source.spares.record);
    findSpares(source.display, source.keymap, source.spares);
    registerRun(source.display, source.spares.record);
    watchTerminationSignals(source);
    startIdleRestore(source);
    std::atexit(cleanUpAtExit);
}

}  // namespace platform::x11
