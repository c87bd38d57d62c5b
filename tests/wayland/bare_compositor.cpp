// A Wayland compositor that offers no globals at all: no seat, no outputs, no virtual devices.
// It makes its socket at the path given (WAYLAND_DISPLAY may name it), prints "ready" and serves
// clients until it is ended.
#include <wayland-server.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    wl_display* display = wl_display_create();
    if (!display) return 1;
    const std::string path = argv[1];
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return 2;
    // The socket goes into XDG_RUNTIME_DIR under its name.
    setenv("XDG_RUNTIME_DIR", path.substr(0, slash).c_str(), 1);
    if (wl_display_add_socket(display, path.substr(slash + 1).c_str()) != 0) return 1;
    std::puts("ready");
    std::fflush(stdout);
    wl_display_run(display);
    wl_display_destroy(display);
}
