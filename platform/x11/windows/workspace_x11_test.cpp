/*
 * Runs the workspace functions against a set environment: the folders that hold application
 * entries, the answers without a display, and a launch that fails. The tests set their variables
 * through ScopedEnv before the calls that depend on them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <future>
#include <thread>

#include "platform/workspace.h"
#include "scoped_env.h"

namespace {

TEST(ApplicationFolders, FollowTheXdgDataFolders) {
    struct Case {
        const char* dataHome;
        const char* dataDirs;
        std::vector<std::string> want;
    };
    // Unset and empty variables give the same defaults. A trailing slash does not double the
    // separator: "/opt/share/" gives "/opt/share/applications".
    const Case cases[] = {
        {nullptr,
         nullptr,
         {"/home/u/.local/share/applications", "/usr/local/share/applications",
          "/usr/share/applications"}},
        {"",
         "",
         {"/home/u/.local/share/applications", "/usr/local/share/applications",
          "/usr/share/applications"}},
        {"/data/home/",
         "/opt/share/:/usr/share",
         {"/data/home/applications", "/opt/share/applications", "/usr/share/applications"}},
        // Relative and empty entries do not count.
        {"relative/home",
         "::share:/srv/data::",
         {"/home/u/.local/share/applications", "/srv/data/applications"}},
    };
    const ScopedEnv home{"HOME", "/home/u"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.dataHome ? c.dataHome : "(unset)") << " "
                                        << (c.dataDirs ? c.dataDirs : "(unset)"));
        const ScopedEnv dataHome{"XDG_DATA_HOME", c.dataHome};
        const ScopedEnv dataDirs{"XDG_DATA_DIRS", c.dataDirs};
        EXPECT_EQ(platform::applicationFolders(), c.want);
    }
    EXPECT_EQ(platform::applicationBundleEnding(), ".desktop");
}

TEST(Workspace, KnowsNoRunningApplicationWithoutADisplay) {
    // workspaceDisplay() keeps a connection once it has opened one, so taking DISPLAY away counts
    // only while none is open in this process.
    const ScopedEnv display{"DISPLAY", nullptr};
    EXPECT_TRUE(platform::runningApplications().empty());
    EXPECT_EQ(platform::frontmostApplication(), nullptr);
    EXPECT_EQ(platform::runningApplicationWithPid(getpid()), nullptr);
}

TEST(Workspace, ALaunchThatCannotStartReportsItsErrorOnAnotherThread) {
    const ScopedEnv dataHome{"XDG_DATA_HOME", "/nonexistent"};
    std::promise<std::optional<std::string>> reported;
    std::thread::id thread;
    platform::openApplication(platform::Url{"/nonexistent/x.desktop"}, {.activates = true},
                              [&](platform::RunningApp launched, std::optional<std::string> e) {
                                  EXPECT_EQ(launched, nullptr);
                                  thread = std::this_thread::get_id();
                                  // The thread id is stored before set_value, since the waiting
                                  // test reads it as soon as get() returns; the promise orders the
                                  // two threads.
                                  reported.set_value(std::move(e));
                              });
    // get() blocks until the completion has run, so a launch that never reports hangs here instead
    // of failing an expectation.
    EXPECT_TRUE(reported.get_future().get());
    EXPECT_NE(thread, std::this_thread::get_id());
}

}  // namespace
