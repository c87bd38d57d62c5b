#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/semaphore.h"
#include "platform/workspace.h"

namespace {

// The test's own session runs at least the system's own applications (the Dock, the Finder),
// whatever launched the test.
TEST(MacWorkspace, RunningApplicationsAreListedAndFoundAgainByPid) {
    const std::vector<platform::RunningApp> apps = platform::runningApplications();
    ASSERT_FALSE(apps.empty());
    for (const platform::RunningApp& app : apps) {
        ASSERT_NE(app, nullptr);
        EXPECT_GT(platform::processIdentifier(*app), 0);
        // Every property answers, present or not.
        platform::localizedName(*app);
        platform::bundleIdentifier(*app);
        platform::isActive(*app);
        platform::activationPolicy(*app);
        platform::bundleUrl(*app);
    }
    const int32_t pid = platform::processIdentifier(*apps.front());
    const platform::RunningApp again = platform::runningApplicationWithPid(pid);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(platform::processIdentifier(*again), pid);

    if (const platform::RunningApp front = platform::frontmostApplication()) {
        EXPECT_GT(platform::processIdentifier(*front), 0);
    }
}

TEST(MacWorkspace, BundleIdentifiersLeadToInstalledApplications) {
    EXPECT_EQ(platform::urlForApplicationWithBundleIdentifier("com.apple.finder"),
              platform::Url{"/System/Library/CoreServices/Finder.app"});
    EXPECT_EQ(platform::urlForApplicationWithBundleIdentifier("org.example.no-such-application"),
              std::nullopt);
}

// A path NSURL must not be given never reaches AppKit: the launch is reported as failed at once,
// so the waiting side does not sit out the whole wait.
TEST(MacWorkspace, ALaunchFromAnEmptyPathFailsAtOnce) {
    struct Outcome {
        int calls = 0;
        bool launched = false;
        std::optional<std::string> error;
    };
    const auto outcome = std::make_shared<Outcome>();
    const platform::SemaphoreRef done = platform::createSemaphore(0);
    platform::openApplication(
        platform::Url{""}, {true},
        [outcome, done](platform::RunningApp launched, std::optional<std::string> error) {
            ++outcome->calls;
            outcome->launched = launched != nullptr;
            outcome->error = std::move(error);
            platform::signalSemaphore(*done);
        });
    EXPECT_EQ(outcome->calls, 1);  // before openApplication returned
    EXPECT_FALSE(outcome->launched);
    EXPECT_TRUE(outcome->error.has_value());
    platform::waitSemaphore(*done, 10.0);
}

// The waiting side may give up first and let go; the late signal then finds the semaphore still
// held by the completion's side, and the last hold ends without complaint from Dispatch.
TEST(MacSemaphore, ALateSignalAfterAWaitThatGaveUpIsHarmless) {
    platform::SemaphoreRef waiting = platform::createSemaphore(0);
    platform::SemaphoreRef completion = waiting;
    platform::waitSemaphore(*waiting, 0.0);
    waiting.reset();
    platform::signalSemaphore(*completion);
    completion.reset();
}

}  // namespace
