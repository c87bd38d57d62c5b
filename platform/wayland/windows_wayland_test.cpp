#include "platform/wayland/windows_wayland.h"

#include <gtest/gtest.h>

namespace platform::wayland {
namespace {

// A get_tree reply cut down to what is read: an output, a workspace with two tiled windows
// (one an X window, which has no app id but a class) and a floating one over them, and a
// window on a workspace that is not shown.
const char* const tree = R"({
  "id": 1, "type": "root", "nodes": [
    {"id": 3, "type": "output", "nodes": [
      {"id": 4, "type": "workspace", "nodes": [
        {"id": 7, "type": "con", "pid": 100, "app_id": "org.example.Edit", "name": "notes",
         "focused": false, "visible": true,
         "rect": {"x": 0, "y": 0, "width": 640, "height": 800}},
        {"id": 9, "type": "con", "pid": 200, "app_id": null, "name": "xterm",
         "window_properties": {"class": "XTerm"}, "focused": true, "visible": true,
         "rect": {"x": 640, "y": 0, "width": 640, "height": 800}}],
       "floating_nodes": [
        {"id": 12, "type": "floating_con", "pid": 300, "app_id": "org.example.Dialog",
         "name": "ask", "focused": false, "visible": true,
         "rect": {"x": 600, "y": 300, "width": 100, "height": 100}}]},
      {"id": 5, "type": "workspace", "nodes": [
        {"id": 8, "type": "con", "pid": 400, "app_id": "org.example.Edit", "name": "notes",
         "visible": false, "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}}]}]}]})";

TEST(SwayTree, ListsEveryWindowWithItsOwnerAndPlace) {
    const std::vector<SwayWindow> windows = windowsOfTree(tree);
    ASSERT_EQ(windows.size(), 4u);
    EXPECT_EQ(windows[0].pid, 100);
    EXPECT_EQ(windows[0].appId, "org.example.Edit");
    EXPECT_EQ(windows[1].appId, "XTerm");
    EXPECT_TRUE(windows[1].focused);
    // A workspace's floating windows after its tiled ones, before the next workspace's.
    EXPECT_EQ(windows[2].pid, 300);
    EXPECT_EQ(windows[2].x, 600);
    EXPECT_EQ(windows[2].height, 100);
    EXPECT_EQ(windows[3].id, 8);
    EXPECT_FALSE(windows[3].visible);
    EXPECT_TRUE(windowsOfTree("not json").empty());
    // Values of other kinds are read as absent.
    EXPECT_EQ(windowsOfTree(R"({"nodes": [{"pid": "x"}, 3, {"pid": 5, "rect": []}]})").size(), 1u);
}

TEST(SwayTree, HitTestFindsTheTopmostVisibleWindow) {
    const std::vector<SwayWindow> windows = windowsOfTree(tree);
    const struct {
        double x, y;
        std::optional<int32_t> pid;
    } cases[] = {
        {10, 10, 100},    {639, 799, 100},          {640, 0, 200},          {650, 350, 300},
        {1279, 799, 200}, {1280, 10, std::nullopt}, {-1, 10, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pidAt(windows, c.x, c.y), c.pid) << c.x << "," << c.y;
}

TEST(SwayTree, ToplevelsTakeTheirOwnersInTheOrderOfAge) {
    const std::vector<SwayWindow> sway = windowsOfTree(tree);
    // Announced newest first, as wlroots lists the toplevels that were there before the helper.
    const std::vector<Window> toplevels = {
        {1, "org.example.Dialog", "ask", false, true, std::nullopt},
        {2, "XTerm", "xterm", true, false, std::nullopt},
        {3, "org.example.Edit", "notes", false, false, std::nullopt},
        {4, "org.example.Edit", "notes", false, false, std::nullopt},
        {5, "org.example.Gone", "?", false, false, std::nullopt},
    };
    const std::vector<Window> paired = pairWindows(toplevels, sway);
    std::vector<std::pair<uint64_t, std::optional<int32_t>>> got;
    for (const Window& w : paired) got.emplace_back(w.serial, w.pid);
    // Two windows alike go to sway's two in turn; one sway does not know comes last, ownerless.
    const std::vector<std::pair<uint64_t, std::optional<int32_t>>> want = {
        {3, 100}, {4, 400}, {2, 200}, {1, 300}, {5, std::nullopt}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(pairWindows(toplevels, std::nullopt).size(), toplevels.size());
    EXPECT_EQ(pairWindows(toplevels, std::nullopt)[0].pid, std::nullopt);
}

TEST(SwayTree, WithoutSwayOwnersComeFromTheAccessibilityBusByAppId) {
    std::vector<Window> toplevels = {
        {1, "org.example.Edit", "notes", false, false, std::nullopt},
        {2, "xterm", "xterm", false, false, std::nullopt},
        {3, "org.example.Twice", "?", false, false, std::nullopt},
        {4, "", "no app id", false, false, std::nullopt},
    };
    ownersFromAccessibility(toplevels, {{"ORG.example.edit", 100},
                                        {"org.example.Twice", 200},
                                        {"org.example.Twice", 201},
                                        {"", 300}});
    // Matched ignoring ASCII case; a name two processes give matches neither; nothing matches
    // an empty app id.
    EXPECT_EQ(toplevels[0].pid, 100);
    EXPECT_EQ(toplevels[1].pid, std::nullopt);
    EXPECT_EQ(toplevels[2].pid, std::nullopt);
    EXPECT_EQ(toplevels[3].pid, std::nullopt);
}

}  // namespace
}  // namespace platform::wayland
