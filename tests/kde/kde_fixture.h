// What the KDE tests share: a private headless KWin, the helper and the probe windows on it.
#pragma once

#include <memory>
#include <string>

#include "desktop_fixture.h"
#include "kde_session.h"

class KdeTest : public DesktopTest {
protected:
    void SetUp() override;
    void TearDown() override;
    support::EnvironmentChanges clientEnvironment() const override {
        return session_->clientEnvironment();
    }

    // Waits until the probe has the keyboard focus, and drops what arrived in it so far.
    bool focusProbe(support::ChildProcess& probe);
    // KWin focuses a window itself: the helper plays no part, and what arrived before is always
    // dropped.
    bool focusProbe(support::ChildProcess& helper, support::ChildProcess& probe,
                    bool events) override {
        (void)helper;
        (void)events;
        return focusProbe(probe);
    }
    std::string ibusEngine() const override { return session_->ibusEngine(); }

    // The session's options, for a test that wants other ones.
    virtual support::KdeSession::Options sessionOptions() const { return {}; }

    std::unique_ptr<support::KdeSession> session_;
};
