// Another input method, as one the user starts (fcitx5, IBus) would be: it asks for the seat's
// input method and prints "available", or "unavailable" when the compositor says another one has
// the seat. It holds what it got until its input ends.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>

#include "input-method-unstable-v2-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    zwp_input_method_manager_v2* manager = nullptr;
};

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& globals = *static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals.seat) {
        globals.seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_input_method_manager_v2_interface.name) == 0) {
        globals.manager = static_cast<zwp_input_method_manager_v2*>(
            wl_registry_bind(registry, name, &zwp_input_method_manager_v2_interface, 1));
    }
}
void removed(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {announced, removed};

void activate(void*, zwp_input_method_v2*) {}
void deactivate(void*, zwp_input_method_v2*) {}
void surroundingText(void*, zwp_input_method_v2*, const char*, uint32_t, uint32_t) {}
void textChangeCause(void*, zwp_input_method_v2*, uint32_t) {}
void contentType(void*, zwp_input_method_v2*, uint32_t, uint32_t) {}
void done(void*, zwp_input_method_v2*) {}
void unavailable(void* data, zwp_input_method_v2*) { *static_cast<bool*>(data) = true; }
const zwp_input_method_v2_listener methodListener = {
    activate, deactivate, surroundingText, textChangeCause, contentType, done, unavailable};

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 2;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.manager) return 3;
    bool refused = false;
    zwp_input_method_v2* method =
        zwp_input_method_manager_v2_get_input_method(globals.manager, globals.seat);
    zwp_input_method_v2_add_listener(method, &methodListener, &refused);
    // The compositor refuses in answer to the request itself.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    std::printf("\"%s\"\n", refused ? "unavailable" : "available");
    std::fflush(stdout);
    // Holds the seat's input method while the test has it do so.
    while (std::fgetc(stdin) != EOF) {
    }
    zwp_input_method_v2_destroy(method);
    wl_display_roundtrip(display);
    // Everything let go, so that the leak check of the sanitized build finds nothing.
    zwp_input_method_manager_v2_destroy(globals.manager);
    wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
