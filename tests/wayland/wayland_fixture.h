// What the Wayland tests share: a private headless sway, the helper and the GTK probe on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "child_process.h"
#include "sway_session.h"

class WaylandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<support::ChildProcess> startHelper(
        const support::EnvironmentChanges& extra = {});
    // The reply to one request, without its "id".
    nlohmann::json ask(support::ChildProcess& helper, nlohmann::json request);
    // Sends one request and expects the plain success reply.
    void perform(support::ChildProcess& helper, const nlohmann::json& request);

    // A GTK probe window with this app id, mapped. Its accessibility bridge joins the bus
    // that DBUS_SESSION_BUS_ADDRESS names when `onBus`, and stays off any bus otherwise.
    std::unique_ptr<support::ChildProcess> startProbe(const std::string& appId, bool onBus = false);
    nlohmann::json askProbe(support::ChildProcess& probe, const std::string& command);
    // Waits until the probe's window holds the keyboard focus (the helper's keyboard made it
    // the seat's, and sway gave it to the window).
    bool waitForFocus(support::ChildProcess& probe);

    // Waits until a pointer move lands in the probe where it was sent. Until sway shows the
    // window's frame at its full size, it shows an earlier, smaller one in the middle of the
    // window's place, and points land off by its margin.
    bool waitForExactPlaces(support::ChildProcess& helper, support::ChildProcess& probe);

    // Another input method asking for the seat's, as one the user starts would: it tells whether
    // it got it ("available") or another one has the seat ("unavailable"), and holds what it got
    // until it is finished.
    std::unique_ptr<support::ChildProcess> startInputMethod();
    // Whether the helper tracing to `trace` has written `line` there.
    static bool traced(const std::string& trace, const std::string& line);
    // Waits until the helper tracing to `trace` has given the seat's input method back.
    bool waitForInputMethodGivenBack(const std::string& trace);

    std::unique_ptr<support::SwaySession> session_;
};
