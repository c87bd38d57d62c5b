// What the GNOME tests share: a private headless GNOME Shell, the helper and the GTK probe on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "child_process.h"
#include "gnome_session.h"

class GnomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<support::ChildProcess> startHelper();
    // The helper with these changes to a client's environment (another session bus, say).
    std::unique_ptr<support::ChildProcess> startHelper(const support::EnvironmentChanges& changes);
    // The reply to one request, without its "id".
    nlohmann::json ask(support::ChildProcess& helper, nlohmann::json request);
    // Sends one request and expects the plain success reply.
    void perform(support::ChildProcess& helper, const nlohmann::json& request);

    // A probe window of this app id, mapped: the GTK 3 probe of the Wayland tests, or another
    // program that answers its commands. On the accessibility bus when `onBus`.
    std::unique_ptr<support::ChildProcess> startProbe(const std::string& appId, bool onBus = false,
                                                      const std::string& program = GTK3_PROBE);
    nlohmann::json askProbe(support::ChildProcess& probe, const std::string& command);
    // Gives the probe the keyboard focus as the user would, by a key, and waits for it; drops
    // what arrived in the probe when it tells `events`.
    bool focusProbe(support::ChildProcess& helper, support::ChildProcess& probe,
                    bool events = true);
    // Where the probe's window lies on the screen: GNOME Shell places a new window itself. Found
    // by moving the pointer across the screen until the probe reports it inside.
    bool findProbe(support::ChildProcess& helper, support::ChildProcess& probe);
    double originX_ = 0;
    double originY_ = 0;

    std::unique_ptr<support::GnomeSession> session_;
};
