#include "apps/launch.h"

#include <gtest/gtest.h>

#include "fake.h"
#include "print_records.h"

namespace apps {

namespace {

using Log = std::vector<std::string>;

const AppRecord safari = bundleRecord("Safari", "com.apple.Safari");

void setScene(FakeLaunch launch) {
    resetFake();
    fake.workspace.running = {{.name = "Notes",
                               .bundleId = "com.apple.Notes",
                               .pid = 11,
                               .policy = 1,
                               .bundlePath = "/System/Applications/Notes.app"}};
    fake.workspace.folders = {{"/Applications", {"Safari.app"}}};
    fake.workspace.bundles = {
        {"/Applications/Safari.app",
         {.texts = {{"CFBundleName", "Safari"}}, .identifier = "com.apple.Safari"}}};
    fake.workspace.launch = launch;
}

std::optional<AppRecord> openReply(const char* name) {
    const std::optional<Opening> opened = openApp(name);
    if (!opened) return std::nullopt;
    EXPECT_FALSE(opened->launchFailed) << name;
    return opened->app;
}

// The lookup of "safari" that ends in /Applications, common to every launch below.
const Log lookUpSafari = {"runningApplications",
                          "localizedName 11",
                          "bundleIdentifier 11",
                          "applicationFolders",
                          "homeDirectoryForCurrentUser",
                          "applicationBundleEnding",
                          "contentsOfDirectory /Applications",
                          "fileUrlWithPath /Applications/Safari.app"};

Log joined(std::initializer_list<Log> parts) {
    Log log;
    for (const Log& part : parts) log.insert(log.end(), part.begin(), part.end());
    return log;
}

const Log startLaunch = {"createSemaphore 0",
                         "openApplication /Applications/Safari.app activates true"};

const Log describeSafari = {"bundleAtUrl /Applications/Safari.app",
                            "infoValue /Applications/Safari.app CFBundleDisplayName",
                            "infoValue /Applications/Safari.app CFBundleName",
                            "bundleIdentifier /Applications/Safari.app"};

TEST(Open, ActivatesARunningApplicationWithoutLaunchingIt) {
    setScene(FakeLaunch::succeeds);
    EXPECT_EQ(openReply("notes"), runningRecord("Notes", "com.apple.Notes", 11, false));
    EXPECT_EQ(fake.log, (Log{"runningApplications", "localizedName 11", "bundleUrl 11",
                             "activate 11 options 0", "localizedName 11", "bundleIdentifier 11",
                             "processIdentifier 11", "isActive 11"}));
}

TEST(Open, LaunchesAnInstalledApplicationAndRepliesWithItsBundleAndWhetherItFailed) {
    struct Case {
        FakeLaunch launch;
        Log wait;
        bool launchFailed;
    };
    // The reply always comes after the wait and names the bundle; a launch that the system
    // reports as failed is a failure, one still under way when the wait ends is not.
    const Case cases[] = {
        {FakeLaunch::succeeds, {"signalSemaphore 1", "waitSemaphore 1 10 signalled"}, false},
        {FakeLaunch::fails, {"signalSemaphore 1", "waitSemaphore 1 10 signalled"}, true},
        {FakeLaunch::neverRuns, {"waitSemaphore 1 10 deadline passed"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.launch));
        setScene(c.launch);
        const std::optional<Opening> opened = openApp("Safari.app");
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->app, safari);
        EXPECT_EQ(opened->launchFailed, c.launchFailed);
        EXPECT_EQ(fake.log, joined({lookUpSafari, startLaunch, c.wait, describeSafari}));
    }
}

TEST(Open, ALateCompletionSignalsOnlyItsOwnLaunch) {
    setScene(FakeLaunch::later);
    EXPECT_EQ(openReply("safari"), safari);
    finishHeldLaunchOnAnotherThread();  // after the first wait has given up
    fake.workspace.launch = FakeLaunch::neverRuns;
    EXPECT_EQ(openReply("safari"), safari);

    EXPECT_EQ(fake.log, joined({lookUpSafari,
                                startLaunch,
                                {"waitSemaphore 1 10 deadline passed"},
                                describeSafari,
                                {"signalSemaphore 1"},
                                lookUpSafari,
                                startLaunch,
                                {"waitSemaphore 2 10 deadline passed"},
                                describeSafari}));
}

TEST(Open, ANameMatchingNothingIsAnErrorWithoutApp) {
    setScene(FakeLaunch::succeeds);
    EXPECT_EQ(openReply("Pages"), std::nullopt);  // the command answers its error, without "app"
    EXPECT_EQ(fake.log.end()[-2], "contentsOfDirectory /Users/tester/Applications");
    EXPECT_EQ(fake.log.back(), "installedApplicationNames");
}

}  // namespace

}  // namespace apps
