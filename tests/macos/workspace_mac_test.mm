#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "apps/semaphore.h"
#include "apps/workspace.h"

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

// A launch that cannot start reports through the completion, on a thread of the system's, and
// the waiting side learns of it through the semaphore, as a real launch does.
TEST(MacWorkspace, AFailedLaunchIsReportedThroughTheCompletion) {
    struct Outcome {
        bool launched = true;
        std::optional<std::string> error;
    };
    const auto outcome = std::make_shared<Outcome>();
    const platform::SemaphoreRef done = platform::createSemaphore(0);
    platform::openApplication(
        platform::Url{"/nonexistent/input-helper-test/Nothing.app"}, {true},
        [outcome, done](platform::RunningApp launched, std::optional<std::string> error) {
            outcome->launched = launched != nullptr;
            outcome->error = std::move(error);
            platform::signalSemaphore(*done);
        });
    platform::waitSemaphore(*done, 10.0);
    EXPECT_FALSE(outcome->launched);
    EXPECT_TRUE(outcome->error.has_value());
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
