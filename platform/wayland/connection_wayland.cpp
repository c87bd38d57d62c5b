#include "platform/wayland/connection_wayland.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "fake-input-client-protocol.h"
#include "input-method-unstable-v2-client-protocol.h"
#include "platform/trace.h"
#include "platform/wayland/toplevels_wayland.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t transform) {
    auto* output = static_cast<Output*>(data);
    output->x = x;
    output->y = y;
    output->transform = transform;
}
void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->width = width;
    output->height = height;
}
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, int32_t factor) {
    static_cast<Output*>(data)->scale = std::max(factor, 1);
}
void outputText(void*, wl_output*, const char*) {}
void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* output = static_cast<Output*>(data);
    output->logical = true;
    output->logicalX = x;
    output->logicalY = y;
}
void logicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->logical = true;
    output->logicalWidth = width;
    output->logicalHeight = height;
}
void logicalDone(void*, zxdg_output_v1*) {}
void logicalText(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener logicalListener = {logicalPosition, logicalSize, logicalDone,
                                                 logicalText, logicalText};

// Each output once: when it comes, or when the manager comes after it.
void describeLogically(Connection& c, Output& output) {
    if (!c.outputManager) return;
    zxdg_output_v1* logical = zxdg_output_manager_v1_get_xdg_output(c.outputManager, output.output);
    zxdg_output_v1_add_listener(logical, &logicalListener, &output);
}

const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone,
                                           outputScale,    outputText, outputText};

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered,
        uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    auto& c = *static_cast<Connection*>(data);
    auto is = [interface](const wl_interface& known) {
        return std::strcmp(interface, known.name) == 0;
    };
    if (is(wl_seat_interface) && !c.seat) {
        c.seat = bind<wl_seat>(registry, name, wl_seat_interface, version, 1);
    } else if (is(wl_output_interface)) {
        auto* output = new Output;
        output->output = bind<wl_output>(registry, name, wl_output_interface, version, 2);
        wl_output_add_listener(output->output, &outputListener, output);
        c.outputs.push_back(output);
        describeLogically(c, *output);
    } else if (is(zwp_virtual_keyboard_manager_v1_interface)) {
        c.keyboards = bind<zwp_virtual_keyboard_manager_v1>(
            registry, name, zwp_virtual_keyboard_manager_v1_interface, version, 1);
    } else if (is(zwp_input_method_manager_v2_interface)) {
        c.inputMethods = bind<zwp_input_method_manager_v2>(
            registry, name, zwp_input_method_manager_v2_interface, version, 1);
    } else if (is(zwlr_virtual_pointer_manager_v1_interface)) {
        c.pointers = bind<zwlr_virtual_pointer_manager_v1>(
            registry, name, zwlr_virtual_pointer_manager_v1_interface, version, 1);
    } else if (is(zwlr_foreign_toplevel_manager_v1_interface)) {
        c.toplevelManager = bind<zwlr_foreign_toplevel_manager_v1>(
            registry, name, zwlr_foreign_toplevel_manager_v1_interface, version, 3);
        c.toplevels = watchToplevels(c.toplevelManager);
    } else if (is(zxdg_output_manager_v1_interface)) {
        c.outputManager = bind<zxdg_output_manager_v1>(
            registry, name, zxdg_output_manager_v1_interface, version, 1);
        for (Output* output : c.outputs) describeLogically(c, *output);
    } else if (is(org_kde_kwin_fake_input_interface)) {
        // Version 4 brings the keys; the helper takes no later one, whose destructor it has no
        // use for.
        if (version >= 4) {
            c.fakeInput = bind<org_kde_kwin_fake_input>(registry, name,
                                                        org_kde_kwin_fake_input_interface, version, 4);
        }
    } else if (std::strcmp(interface, "org_kde_plasma_shell") == 0) {
        c.plasma = true;
    }
}
// Outputs that go away keep their last place: a pointer aimed there lands at the layout's edge.
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

// libwayland writes protocol errors to standard error, which belongs to nobody here.
void ignoreLog(const char*, va_list) {}

Connection* open() {
    // Only a compositor that the session names: libwayland would otherwise try "wayland-0".
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) return nullptr;
    wl_log_set_handler_client(ignoreLog);
    wl_display* display = wl_display_connect(name);
    if (!display) {
        if (tracing()) trace("wayland display " + traceWord(name) + " does not answer");
        return nullptr;
    }
    auto* c = new Connection;
    c->display = display;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, c);
    // The first round trip lists the globals, the second brings the outputs' details and the
    // toplevels that exist already.
    roundtrip(*c);
    roundtrip(*c);
    if (tracing()) {
        auto has = [](const void* global) { return global ? "yes" : "no"; };
        trace("wayland display " + traceWord(name) + " opened: seat=" + has(c->seat) +
              " virtual-keyboard=" + has(c->keyboards) + " virtual-pointer=" + has(c->pointers) +
              " input-method=" + has(c->inputMethods) + " toplevels=" + has(c->toplevelManager) +
              " fake-input=" + has(c->fakeInput) +
              " outputs=" + std::to_string(c->outputs.size()));
    }
    return c;
}

void markLost(Connection& c) {
    if (c.lost) return;
    c.lost = true;
    if (tracing()) {
        const int error = wl_display_get_error(c.display);
        std::string line = "wayland compositor lost: " + traceWord(std::strerror(error));
        // A protocol error names the object the compositor refused a request of.
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        if (error == EPROTO) {
            const uint32_t code = wl_display_get_protocol_error(c.display, &interface, &id);
            line += " protocol-error=" + std::to_string(code) +
                    " interface=" + traceWord(interface ? interface->name : "?");
        }
        trace(line);
    }
}

}  // namespace

Connection* connection() {
    static Connection* const opened = open();
    return opened;
}

bool offersVirtualDevices() {
    const Connection* c = connection();
    return c && c->seat && c->keyboards && c->pointers;
}

void flush(Connection& c) {
    if (c.lost) return;
    if (wl_display_flush(c.display) < 0 && errno != EAGAIN) markLost(c);
}

namespace {

void answered(void* data, wl_callback* callback, uint32_t) {
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(callback);
}
const wl_callback_listener answerListener = {answered};

enum class Read { some, none, failed };

// Waits until the socket has something to read or `deadline` passes, sending what is buffered
// meanwhile, and reads it into the queue.
Read readUntil(Connection& c, std::chrono::steady_clock::time_point deadline) {
    while (wl_display_prepare_read(c.display) != 0) {
        if (wl_display_dispatch_pending(c.display) < 0) return Read::failed;
    }
    const int flushed = wl_display_flush(c.display);
    if (flushed < 0 && errno != EAGAIN) {
        wl_display_cancel_read(c.display);
        return Read::failed;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd socket{wl_display_get_fd(c.display), POLLIN, 0};
    // A full socket is written again once the compositor has taken some of it.
    if (flushed < 0) socket.events |= POLLOUT;
    const int ready = poll(&socket, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (ready <= 0 || !(socket.revents & (POLLIN | POLLHUP | POLLERR))) {
        wl_display_cancel_read(c.display);
        return ready < 0 && errno != EINTR ? Read::failed : Read::none;
    }
    return wl_display_read_events(c.display) < 0 ? Read::failed : Read::some;
}

}  // namespace

bool roundtrip(Connection& c, std::chrono::milliseconds limit) {
    if (c.lost) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool done = false;
    wl_callback* callback = wl_display_sync(c.display);
    wl_callback_add_listener(callback, &answerListener, &done);
    while (!done) {
        if (wl_display_dispatch_pending(c.display) < 0) break;
        if (done) break;
        const Read read = readUntil(c, deadline);
        if (read == Read::failed) break;
        if (read == Read::none && std::chrono::steady_clock::now() >= deadline) {
            // The answer, should it come, goes to an object that is gone and is dropped.
            wl_callback_destroy(callback);
            if (tracing()) trace("wayland compositor did not answer within the limit");
            return false;
        }
    }
    if (!done) {
        markLost(c);
        return false;
    }
    return true;
}

bool awaitEvents(Connection& c, std::chrono::steady_clock::time_point deadline) {
    if (c.lost) return false;
    if (readUntil(c, deadline) == Read::failed || wl_display_dispatch_pending(c.display) < 0) {
        markLost(c);
    }
    return !c.lost;
}

bool stillThere(Connection& c) {
    if (c.lost) return false;
    // Only what is there already: a compositor that is stopped is still there.
    if (readUntil(c, std::chrono::steady_clock::now()) == Read::failed ||
        wl_display_dispatch_pending(c.display) < 0) {
        markLost(c);
    }
    return !c.lost;
}

void readWhileIdle(Connection& c, IdleWork whileIdle) {
    std::thread([&c, whileIdle = std::move(whileIdle)] {
        pollfd socket{wl_display_get_fd(c.display), POLLIN, 0};
        std::optional<std::chrono::steady_clock::time_point> next;
        for (;;) {
            int wait = -1;
            if (next) {
                using std::chrono::milliseconds;
                const auto left = *next - std::chrono::steady_clock::now();
                wait = static_cast<int>(
                    std::max<int64_t>(std::chrono::ceil<milliseconds>(left).count(), 0));
            }
            if (poll(&socket, 1, wait) < 0 && errno != EINTR) return;
            // A command holding the connection reads for itself; the events wait meanwhile.
            std::unique_lock<std::timed_mutex> lock{connectionLock(), std::defer_lock};
            if (!lock.try_lock_for(std::chrono::milliseconds{50})) continue;
            if (!stillThere(c)) return;
            next = whileIdle();
        }
    }).detach();
}

Layout outputLayout(const Connection& c) {
    int32_t left = std::numeric_limits<int32_t>::max(), top = left;
    int32_t right = std::numeric_limits<int32_t>::min(), bottom = right;
    for (const Output* output : c.outputs) {
        int32_t x = output->x, y = output->y, width = 0, height = 0;
        if (output->logical) {
            x = output->logicalX;
            y = output->logicalY;
            width = output->logicalWidth;
            height = output->logicalHeight;
        } else {
            // Rotated by a quarter turn (odd transforms), the output's sides swap.
            const bool turned = output->transform % 2 == 1;
            width = (turned ? output->height : output->width) / output->scale;
            height = (turned ? output->width : output->height) / output->scale;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + width);
        bottom = std::max(bottom, y + height);
    }
    if (left > right) return {};
    return {left, top, right - left, bottom - top};
}

std::timed_mutex& connectionLock() {
    static std::timed_mutex lock;
    return lock;
}

uint32_t timestamp() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace platform::wayland
