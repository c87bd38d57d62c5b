// What sway's IPC tells of its windows (get_tree): the facts the Wayland protocols keep to
// themselves, the owning process and the place on screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::wayland {

struct SwayWindow {
    int64_t id = 0;  // sway's container id, growing with each new window
    int32_t pid = 0;
    std::string appId;  // the Wayland app id, or an X window's class
    std::string title;
    bool focused = false;
    bool visible = true;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The windows of the tree, in the tree's order; nothing when SWAYSOCK names no sway.
std::optional<std::vector<SwayWindow>> swayWindows();

// The windows of a get_tree reply.
std::vector<SwayWindow> windowsOfTree(const std::string& json);

}  // namespace platform::wayland
