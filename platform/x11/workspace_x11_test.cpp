/*
 * Checks the application folders against set XDG variables, and the fixed answers of a workspace
 * that knows no running application and refuses launches.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "apps/workspace.h"
#include "scoped_env.h"

namespace {

TEST(ApplicationFolders, FollowTheXdgDataFolders) {
    struct Case {
        const char* dataHome;
        const char* dataDirs;
        std::vector<std::string> want;
    };
    // The order is part of the expectation: the data home first, then the data folders as listed.
    // In the last case "::share:/srv/data::" splits into empty entries, the relative "share" and
    // "/srv/data", and only the last yields a folder.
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

TEST(Workspace, KnowsNoRunningApplicationYet) {
    EXPECT_TRUE(platform::runningApplications().empty());
    EXPECT_EQ(platform::frontmostApplication(), nullptr);
    // The test's own process certainly runs, so a null answer shows that no lookup by pid takes
    // place.
    EXPECT_EQ(platform::runningApplicationWithPid(getpid()), nullptr);
}

TEST(Workspace, ALaunchReportsItsErrorToTheCompletion) {
    // The completion runs before openApplication returns, so a plain counter is enough and the
    // locals captured by reference are still alive.
    int calls = 0;
    std::optional<std::string> error;
    platform::openApplication(platform::Url{"/usr/share/applications/x.desktop"},
                              {.activates = true},
                              [&](platform::RunningApp launched, std::optional<std::string> e) {
                                  ++calls;
                                  EXPECT_EQ(launched, nullptr);
                                  error = std::move(e);
                              });
    // Exactly one call is expected: a second would report the same launch twice, and none would
    // leave a caller waiting.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(error);
}

}  // namespace
