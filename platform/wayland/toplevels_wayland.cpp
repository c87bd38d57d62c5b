#include "platform/wayland/toplevels_wayland.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

Toplevel& of(void* data) { return *static_cast<Toplevel*>(data); }

void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) {
    of(data).title = text ? text : "";
}
void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) {
    of(data).appId = text ? text : "";
}
void output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    Toplevel& toplevel = of(data);
    toplevel.activated = false;
    const auto* entry = static_cast<const uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
        if (entry[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) toplevel.activated = true;
    }
}
void done(void*, zwlr_foreign_toplevel_handle_v1*) {}
void parent(void* data, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1* p) {
    of(data).child = p != nullptr;
}

Toplevels* watched = nullptr;

void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    Toplevel* toplevel = static_cast<Toplevel*>(data);
    auto& list = watched->list;
    list.erase(std::remove(list.begin(), list.end(), toplevel), list.end());
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    delete toplevel;
}

const zwlr_foreign_toplevel_handle_v1_listener handleListener = {title, appId, output, output,
                                                                 state, done,  closed, parent};

void announced(void* data, zwlr_foreign_toplevel_manager_v1*,
               zwlr_foreign_toplevel_handle_v1* handle) {
    auto* toplevel = new Toplevel;
    static uint64_t announcements = 0;
    toplevel->handle = handle;
    toplevel->serial = ++announcements;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, toplevel);
    static_cast<Toplevels*>(data)->list.push_back(toplevel);
}
void finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

const zwlr_foreign_toplevel_manager_v1_listener managerListener = {announced, finished};

}  // namespace

Toplevels* watchToplevels(zwlr_foreign_toplevel_manager_v1* manager) {
    watched = new Toplevels;
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &managerListener, watched);
    return watched;
}

}  // namespace platform::wayland
