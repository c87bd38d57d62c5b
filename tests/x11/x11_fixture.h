// What the X11 tests share: a private server, the helper and the GTK probe on it, and a few
// looks at the server's state through a connection of the test's own.
#pragma once

// GoogleTest before Xlib, which defines macros (None, Bool) that GoogleTest uses as names.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
// clang-format on

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.h"
#include "x_server.h"

class X11Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<support::ChildProcess> startHelper();
    // Sends one request and expects the plain success reply.
    void perform(support::ChildProcess& helper, nlohmann::json request);
    // The GTK probe, mapped and focused.
    std::unique_ptr<support::ChildProcess> startProbe();
    nlohmann::json askProbe(support::ChildProcess& probe, const std::string& command);

    // The pointer's root position.
    std::pair<int, int> pointer();
    // The pointer buttons held down, as the state's Button1Mask... bits.
    unsigned buttons();
    // Keycodes that any device holds down.
    std::vector<int> keysDown();
    // The whole keyboard mapping, one row of keysyms per keycode.
    // The whole keyboard description the server holds (key types, symbols, actions, the
    // modifier map), as xkbcomp writes it out.
    std::string keymap();
    // Whether the root window has the property.
    bool rootHas(const char* property);

    std::unique_ptr<support::XServer> server_;
    Display* display_ = nullptr;
};
