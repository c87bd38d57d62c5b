#include "gnome_fixture.h"

#include "wait_until.h"

using nlohmann::json;

void GnomeTest::SetUp() {
    if (!support::GnomeSession::available()) GTEST_SKIP() << "gnome-shell is not installed";
    session_ = std::make_unique<support::GnomeSession>();
    ASSERT_TRUE(session_->running());
}

void GnomeTest::TearDown() { session_.reset(); }

bool GnomeTest::focusProbe(support::ChildProcess& helper, support::ChildProcess& probe,
                           bool events) {
    // GNOME Shell starts in its overview, which Escape leaves; and a window mapped since the last
    // input gets the focus only once a key comes (seen: a probe stayed inactive until then), as
    // when the user starts typing.
    perform(helper, {{"cmd", "key"}, {"keys", "escape"}});
    const bool focused = support::waitUntil([&] { return askProbe(probe, "active") == true; });
    // The Escape is the test's own doing.
    if (events) askProbe(probe, "events");
    return focused;
}
