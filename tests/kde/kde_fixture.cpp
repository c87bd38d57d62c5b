#include "kde_fixture.h"

#include "wait_until.h"

using nlohmann::json;

void KdeTest::SetUp() {
    if (!support::KdeSession::available()) GTEST_SKIP() << "kwin_wayland is not installed";
    session_ = std::make_unique<support::KdeSession>(sessionOptions());
    ASSERT_TRUE(session_->running());
}

void KdeTest::TearDown() { session_.reset(); }

// KWin gives a new window the keyboard focus when it maps it.
bool KdeTest::focusProbe(support::ChildProcess& probe) {
    const bool focused = support::waitUntil([&] { return askProbe(probe, "active") == true; });
    askProbe(probe, "events");
    return focused;
}
