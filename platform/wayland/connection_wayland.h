// The connection to the Wayland compositor, opened once, and the globals the backend uses: the
// seat, the outputs, the virtual device and toplevel managers, and the input method manager.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct wl_display;
struct wl_seat;
struct wl_output;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_input_method_manager_v2;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zxdg_output_manager_v1;
struct org_kde_kwin_fake_input;

namespace platform::wayland {

struct Output {
    wl_output* output = nullptr;
    int32_t x = 0, y = 0;           // position in the compositor's global space
    int32_t width = 0, height = 0;  // current mode, in pixels
    int32_t scale = 1;
    int32_t transform = 0;
    // The place in the global space in logical pixels, where the compositor tells it (XDG
    // output): with a fractional scale it is not the mode divided by the whole-number scale.
    bool logical = false;
    int32_t logicalX = 0, logicalY = 0, logicalWidth = 0, logicalHeight = 0;
};

struct Toplevels;

struct Connection {
    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwp_input_method_manager_v2* inputMethods = nullptr;  // optional
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    zwlr_foreign_toplevel_manager_v1* toplevelManager = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    // KWin's fake input, which KWin lists only for a client its desktop entry names, and whether
    // the compositor is KWin at all (it lists its Plasma shell to every client).
    org_kde_kwin_fake_input* fakeInput = nullptr;
    bool plasma = false;
    std::vector<Output*> outputs;
    Toplevels* toplevels = nullptr;
    bool lost = false;  // the compositor went away or refused a request; nothing more is sent
};

// The compositor named by WAYLAND_DISPLAY, connected on first use and kept for the process;
// null when the variable is unset or nothing answers there.
Connection* connection();

// The compositor offers both virtual device managers: events can go there.
bool offersVirtualDevices();

// Sends what is buffered; marks the connection lost when the compositor is gone.
void flush(Connection& connection);

// How long the compositor gets to answer a round trip: a compositor that is stopped or stuck
// must not hold the helper, which gives up on the command instead.
constexpr std::chrono::milliseconds answerLimit{1000};

// Sends what is buffered and handles every event the compositor sent back until it answers,
// for at most `limit`. True once it has answered: it has then taken every request sent before.
bool roundtrip(Connection& connection, std::chrono::milliseconds limit = answerLimit);

// Handles what the compositor sends until `deadline`, returning after the first read that
// brought something. False when the compositor has gone.
bool awaitEvents(Connection& connection, std::chrono::steady_clock::time_point deadline);

// Reads what the compositor has sent without waiting for more; marks the connection lost when
// the compositor has gone. Answers whether it is still there.
bool stillThere(Connection& connection);

// Reads and handles what the compositor sends while no command does, on a thread of its own
// under the connection lock, for the life of the process. A client that leaves its socket
// unread is cut off once the compositor's buffer for it is full: a text input tells the seat's
// input method its surrounding text at every key the user types. `whileIdle` runs there too,
// after each read and at the time it last answered, which is when it asks to run next (none:
// only after a read).
using IdleWork = std::function<std::optional<std::chrono::steady_clock::time_point>()>;
void readWhileIdle(Connection& connection, IdleWork whileIdle);

// The box around every output, in the compositor's logical space.
struct Layout {
    int32_t x = 0, y = 0, width = 0, height = 0;
};
Layout outputLayout(const Connection& connection);

// Serialises the connection and the devices between the request thread and the thread that
// cleans up on a termination signal.
std::timed_mutex& connectionLock();

// Milliseconds of the monotonic clock, the time stamp the device requests carry.
uint32_t timestamp();

}  // namespace platform::wayland
