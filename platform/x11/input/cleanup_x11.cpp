#include "platform/x11/input/cleanup_x11.h"

#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/held_x11.h"
#include "platform/x11/input/spare_idle_x11.h"

namespace platform::x11 {

namespace {

constexpr std::string_view xtestKeyboard = "Virtual core XTEST keyboard";
constexpr std::string_view xtestPointer = "Virtual core XTEST pointer";

bool isDown(const unsigned char* bits, int index) { return bits[index / 8] & (1 << (index % 8)); }

// The XTest slave devices keep their own state, apart from the physical devices, so releasing
// what they hold undoes a killed run without touching anyone's real keys.
void releaseDeviceState(Display* display, XID id) {
    XDevice* device = XOpenDevice(display, id);
    if (!device) return;
    XDeviceState* state = XQueryDeviceState(display, device);
    if (state) {
        auto* item = reinterpret_cast<char*>(state->data);
        for (int i = 0; i < state->num_classes; ++i) {
            auto* input = reinterpret_cast<XInputClass*>(item);
            if (input->c_class == KeyClass) {
                auto* keys = reinterpret_cast<XKeyState*>(input);
                for (int key = 0; key < keys->num_keys; ++key) {
                    if (isDown(reinterpret_cast<unsigned char*>(keys->keys), key)) {
                        XTestFakeKeyEvent(display, static_cast<unsigned>(key), False, CurrentTime);
                    }
                }
            } else if (input->c_class == ButtonClass) {
                auto* buttons = reinterpret_cast<XButtonState*>(input);
                for (int button = 1; button <= buttons->num_buttons; ++button) {
                    if (isDown(reinterpret_cast<unsigned char*>(buttons->buttons), button)) {
                        XTestFakeButtonEvent(display, static_cast<unsigned>(button), False,
                                             CurrentTime);
                    }
                }
            }
            item += input->length;
        }
        XFreeDeviceState(state);
    }
    XCloseDevice(display, device);
}

void releaseXTestDevices(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    if (!devices) return;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        const bool slave = device.use == XISlaveKeyboard || device.use == XISlavePointer;
        if (slave && (device.name == xtestKeyboard || device.name == xtestPointer)) {
            releaseDeviceState(display, static_cast<XID>(device.deviceid));
        }
    }
    XIFreeDeviceInfo(devices);
    XSync(display, False);
}

// The caller holds the display lock.
void cleanUp(EventSource& source) {
    if (source.lost) return;
    releaseHeld(source);
    source.combos.clear();
    restoreSpares(source.display, source.spares, {});
}

void cleanUpAtExit() {
    EventSource* source = openedEventSource();
    if (!source) return;
    const std::lock_guard<std::timed_mutex> lock{displayLock()};
    cleanUp(*source);
}

int signalPipe[2] = {-1, -1};

void noteSignal(int signal) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &number, 1);
    errno = saved;
}

// Xlib may not be called from a signal handler, and blocking the signals for a sigwait thread
// would hand the blocked mask on to every program the helper launches. So the handler only
// writes the signal's number into a pipe; a thread of its own reads it, cleans up under the
// display lock (never in the middle of a posted event) and ends the process by the same signal.
void watchTerminationSignals(EventSource& source) {
    if (pipe2(signalPipe, O_CLOEXEC) != 0) return;
    std::thread([&source] {
        unsigned char number = 0;
        while (read(signalPipe[0], &number, 1) != 1) {
            if (errno != EINTR) return;
        }
        // The lock stays taken, so the request thread posts nothing more. The request thread
        // holds it through one posted event, which for a chunk of new characters can take a
        // couple of seconds of spare reuse waits; a thread stuck in a call to a server that no
        // longer answers would hold it for ever, and then the process ends without clean-up
        // rather than not at all.
        if (displayLock().try_lock_for(std::chrono::seconds(3))) cleanUp(source);
        std::signal(number, SIG_DFL);
        raise(number);
        _exit(128 + number);
    }).detach();
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads of the request stream resume by themselves.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace

void prepareSource(EventSource& source) {
    loadKeymap(source.display, source.keymap);
    releaseXTestDevices(source.display);
    findSpares(source.display, source.keymap, source.spares);
    watchTerminationSignals(source);
    startIdleRestore(source);
    std::atexit(cleanUpAtExit);
}

}  // namespace platform::x11
