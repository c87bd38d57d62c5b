// Running applications on macOS: AppKit's shared workspace and its NSRunningApplication objects,
// and launching through the workspace.
//
// Availability, for the macOS 12 deployment target: openApplicationAtURL:configuration:
// completionHandler: and NSWorkspaceOpenConfiguration with its activates property need 10.15;
// frontmostApplication needs 10.7; runningApplications, URLForApplicationWithBundleIdentifier:
// and all of NSRunningApplication used here (localizedName, bundleIdentifier, processIdentifier,
// active, activationPolicy, bundleURL, activateWithOptions:,
// runningApplicationWithProcessIdentifier:) need 10.6; CFRunLoopRunInMode dates from 10.0.
#include "platform/workspace.h"

#import <AppKit/AppKit.h>

#include "platform/macos/bridge_mac.h"

static_assert(platform::activationPolicyRegular == NSApplicationActivationPolicyRegular);

namespace platform {

// Strong under ARC: the application object lives as long as the last handle to it.
struct RunningApplication {
    NSRunningApplication* app;
};

namespace {

RunningApp handle(NSRunningApplication* app) {
    if (!app) return nullptr;
    return std::make_shared<RunningApplication>(RunningApplication{app});
}

// The workspace and its applications answer from a cache that only a turn of the main run loop
// brings up to date, and the request loop on the main thread never runs it otherwise: without
// this, every answer would stay what it was at the first call. Handles what is pending, waits
// for nothing.
void catchUp() {
    while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
    }
}

}  // namespace

// Foundation hands back autoreleased objects, and the helper's thread has no pool of its own:
// every call drains what it made, the plain property reads too.

std::vector<RunningApp> runningApplications() {
    @autoreleasepool {
        catchUp();
        std::vector<RunningApp> apps;
        for (NSRunningApplication* app in [NSWorkspace sharedWorkspace].runningApplications) {
            apps.push_back(handle(app));
        }
        return apps;
    }
}

RunningApp frontmostApplication() {
    @autoreleasepool {
        catchUp();
        return handle([NSWorkspace sharedWorkspace].frontmostApplication);
    }
}

RunningApp runningApplicationWithPid(int32_t pid) {
    @autoreleasepool {
        catchUp();
        return handle([NSRunningApplication runningApplicationWithProcessIdentifier:pid]);
    }
}

std::optional<std::string> localizedName(const RunningApplication& app) {
    @autoreleasepool {
        return utf8(app.app.localizedName);
    }
}

std::optional<std::string> bundleIdentifier(const RunningApplication& app) {
    @autoreleasepool {
        return utf8(app.app.bundleIdentifier);
    }
}

int32_t processIdentifier(const RunningApplication& app) {
    @autoreleasepool {
        return app.app.processIdentifier;
    }
}

bool isActive(const RunningApplication& app) {
    @autoreleasepool {
        return app.app.active;
    }
}

int64_t activationPolicy(const RunningApplication& app) {
    @autoreleasepool {
        return app.app.activationPolicy;
    }
}

std::optional<Url> bundleUrl(const RunningApplication& app) {
    @autoreleasepool {
        return urlOf(app.app.bundleURL);
    }
}

// With options 0 the system activates the application only when no other is active, and from
// macOS 14 only when the active one yields to it: a request, whose outcome is not reported.
void activate(const RunningApplication& app, uint64_t options) {
    @autoreleasepool {
        [app.app activateWithOptions:static_cast<NSApplicationActivationOptions>(options)];
    }
}

std::optional<Url> urlForApplicationWithBundleIdentifier(const std::string& bundleId) {
    @autoreleasepool {
        NSString* identifier = nsString(bundleId);
        if (!identifier) return std::nullopt;
        return urlOf(
            [[NSWorkspace sharedWorkspace] URLForApplicationWithBundleIdentifier:identifier]);
    }
}

// AppKit calls the handler once, on a concurrent queue of its own. A URL NSURL cannot take is
// reported at once, on this thread, as a launch that failed.
void openApplication(const Url& url, const OpenConfiguration& configuration,
                     LaunchCompletion completion) {
    @autoreleasepool {
        NSURL* location = nsUrl(url.path);
        if (!location) {
            completion(nullptr, "not a file path");
            return;
        }
        NSWorkspaceOpenConfiguration* options = [[NSWorkspaceOpenConfiguration alloc] init];
        options.activates = configuration.activates;
        [[NSWorkspace sharedWorkspace]
            openApplicationAtURL:location
                   configuration:options
               completionHandler:^(NSRunningApplication* launched, NSError* error) {
                 @autoreleasepool {
                     // An error is a failed launch even when it comes without a description.
                     std::optional<std::string> failure;
                     if (error) {
                         failure = utf8(error.localizedDescription).value_or("launch failed");
                     }
                     completion(handle(launched), std::move(failure));
                 }
               }];
    }
}

}  // namespace platform
