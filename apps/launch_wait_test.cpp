// The launch wait with the real semaphore and completions that run on other threads. Built into
// its own test program, without the fake, and also run under ThreadSanitizer.
#include "apps/launch_wait.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

namespace {

// How this test's launches behave: run the completion on a thread at once, or keep it.
bool completeAtOnce = false;
std::optional<std::string> launchError;  // what a completion run at once reports
platform::LaunchCompletion kept;
std::thread completer;

}  // namespace

namespace platform {

void openApplication(const Url&, const OpenConfiguration&, LaunchCompletion completion) {
    if (completeAtOnce) {
        completer =
            std::thread([completion = std::move(completion)] { completion(nullptr, launchError); });
    } else {
        kept = std::move(completion);
    }
}

}  // namespace platform

namespace apps {
namespace {

const platform::Url url{"/Applications/Safari.app"};

TEST(LaunchWait, EndsWhenTheCompletionSignalsFromAnotherThread) {
    completeAtOnce = true;
    // Several rounds, so that the signal falls both before and during the wait. Each returns as
    // soon as the other thread has signalled, never near the ten seconds.
    for (int launch = 0; launch < 20; ++launch) {
        launchAndWait(url, launchWaitSeconds);
        completer.join();
    }
}

TEST(LaunchWait, AnswersWhatTheCompletionReportedBeforeTheWaitEnded) {
    struct Case {
        bool atOnce;
        std::optional<std::string> error;
        LaunchOutcome want;
    };
    const Case cases[] = {
        {true, std::nullopt, LaunchOutcome::started},
        {true, "No such file or directory", LaunchOutcome::failed},
        {false, std::nullopt, LaunchOutcome::unfinished},
    };
    for (const Case& c : cases) {
        completeAtOnce = c.atOnce;
        launchError = c.error;
        EXPECT_EQ(launchAndWait(url, c.atOnce ? launchWaitSeconds : 0.001), c.want)
            << c.error.value_or("no error");
        if (completer.joinable()) completer.join();
        kept = nullptr;
    }
    launchError.reset();
}

TEST(LaunchWait, ACompletionAfterTheDeadlineIsHarmless) {
    completeAtOnce = false;
    for (int launch = 0; launch < 10; ++launch) {
        launchAndWait(url, 0.001);
        // The completion now holds the last hold on the semaphore, and lets go of it on its own
        // thread once it has signalled, while this thread starts the next launch.
        std::thread late([completion = std::move(kept)]() mutable {
            completion(nullptr, "too late");
            completion = nullptr;
        });
        launchAndWait(url, 0.001);
        late.join();
        kept = nullptr;
    }
}

}  // namespace

}  // namespace apps
