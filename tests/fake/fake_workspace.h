// What the fake workspace answers: the running applications, bundles, folders, home folder and
// launch outcome a test sets. Part of FakePlatform (fake.workspace); its calls go to fake.log.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/workspace.h"

// Every member has an initializer so that a test names only the ones it needs.
struct FakeApp {
    std::optional<std::string> name{};
    std::optional<std::string> bundleId{};
    int32_t pid = 0;  // also the application's name in the log
    bool active = false;
    int64_t policy = platform::activationPolicyRegular;
    std::optional<std::string> bundlePath{};  // its bundle URL
};

// An info value is a text, a number (any kind that is not text), or absent when in neither.
struct FakeBundle {
    std::map<std::string, std::string> texts{};
    std::set<std::string> numbers{};
    std::optional<std::string> identifier{};
};

enum class FakeLaunch {
    succeeds,   // the completion runs at once with an application
    fails,      // the completion runs at once with an error
    neverRuns,  // the completion is dropped without being called
    later,      // the completion is kept until finishHeldLaunchOnAnotherThread
};

struct FakeWorkspace {
    std::vector<FakeApp> running;         // in the workspace's order
    std::optional<int32_t> frontmostPid;  // the running application with this pid is frontmost
    std::map<std::string, std::string> bundleIdUrls;  // identifier as asked for -> bundle path
    std::map<std::string, FakeBundle> bundles;        // bundle path -> bundle
    std::map<std::string, std::vector<std::string>> folders;  // path -> listing; else unreadable
    std::string home = "/Users/tester";
    // Unset: the five macOS folders, the home one worked out at each call.
    std::optional<std::vector<std::string>> applicationFolders;
    std::string bundleEnding = ".app";
    std::vector<platform::NamedApplication> installedNames;
    FakeLaunch launch = FakeLaunch::succeeds;
    platform::LaunchCompletion heldCompletion;
    int semaphoresMade = 0;  // names each semaphore in the log: 1, 2, ...
};

// Runs the completion kept by a FakeLaunch::later launch on a thread of its own, which also lets
// go of it, and returns once that thread has ended.
void finishHeldLaunchOnAnotherThread();
