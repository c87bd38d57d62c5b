// The compositor's list of toplevel windows (foreign toplevel management): app ids, titles, the
// activated one, and the handles that activate them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace platform::wayland {

struct Toplevel {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    uint64_t serial = 0;  // one for each toplevel the helper has heard of
    std::string appId;
    std::string title;
    bool activated = false;
    bool closed = false;
    bool child = false;  // a dialog or other window with a parent
};

struct Toplevels {
    std::vector<Toplevel*> list;  // in the order the compositor announced them; closed ones gone
};

// Follows the manager's announcements from now on.
Toplevels* watchToplevels(zwlr_foreign_toplevel_manager_v1* manager);

}  // namespace platform::wayland
