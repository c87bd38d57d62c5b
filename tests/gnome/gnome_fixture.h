// What the GNOME tests share: a private headless GNOME Shell, the helper and the GTK probe on it.
#pragma once

#include <memory>
#include <string>

#include "desktop_fixture.h"
#include "gnome_session.h"

class GnomeTest : public DesktopTest {
protected:
    void SetUp() override;
    void TearDown() override;
    support::EnvironmentChanges clientEnvironment() const override {
        return session_->clientEnvironment();
    }

    using DesktopTest::startProbe;
    // A probe window of this app id, mapped: the GTK 3 probe of the Wayland tests, or another
    // program that answers its commands. On the accessibility bus when `onBus`.
    std::unique_ptr<support::ChildProcess> startProbe(const std::string& appId, bool onBus = false,
                                                      const std::string& program = GTK3_PROBE) {
        return DesktopTest::startProbe(appId, onBus, program);
    }
    // Gives the probe the keyboard focus as the user would, by a key, and waits for it; drops
    // what arrived in the probe when it tells `events`.
    bool focusProbe(support::ChildProcess& helper, support::ChildProcess& probe,
                    bool events = true) override;
    std::string ibusEngine() const override { return session_->ibusEngine(); }
    // The seat loses its only keyboard with the killed helper's session, and the window its
    // focus.
    bool focusAfterAKilledHelper(support::ChildProcess& helper,
                                 support::ChildProcess& probe) override {
        return focusProbe(helper, probe);
    }

    std::unique_ptr<support::GnomeSession> session_;
};
