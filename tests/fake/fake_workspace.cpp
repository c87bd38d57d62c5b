/*
 * Answers the workspace calls from the tables in fake.workspace and logs each call, with
 * applications named by pid and bundles by path. Lookups hand out shared snapshots, which the
 * accessors then read. Launches and activations change nothing in the list of running
 * applications; a launch only decides what becomes of its completion, which may run at once, be
 * dropped, or be held until finishHeldLaunchOnAnotherThread runs it.
 */
#include <thread>

#include "fake.h"
#include "platform/workspace.h"

void finishHeldLaunchOnAnotherThread() {
    if (!fake.workspace.heldCompletion) return;
    // The completion moves into the thread's own callable, and the join makes its effects visible
    // to the caller before this function returns.
    std::thread([completion = std::move(fake.workspace.heldCompletion)]() mutable {
        // Reports neither an application nor an error.
        completion(nullptr, std::nullopt);
        // Destroys the completion, and whatever it captured, while still on this thread.
        completion = nullptr;
    }).join();
    // A moved-from callable has no state to rely on, so it is emptied explicitly; a second call
    // then returns at the top.
    fake.workspace.heldCompletion = nullptr;
}

namespace platform {

// Holds a copy, so later changes to fake.workspace.running don't reach an application already
// handed out.
struct RunningApplication {
    FakeApp app;
};

struct Bundle {
    std::string path;
    FakeBundle bundle;
};

namespace {

void log(std::string line) { fake.log.push_back(std::move(line)); }

void log(const char* call, const RunningApplication& app) {
    log(std::string{call} + " " + std::to_string(app.app.pid));
}

// Writes no log line of its own, so the callers log theirs first. If two entries share a pid, the
// first wins; an unknown pid gives null.
RunningApp withPid(int32_t pid) {
    for (const FakeApp& app : fake.workspace.running) {
        if (app.pid == pid) return std::make_shared<RunningApplication>(RunningApplication{app});
    }
    return nullptr;
}

}  // namespace

std::vector<RunningApp> runningApplications() {
    log("runningApplications");
    std::vector<RunningApp> apps;
    for (const FakeApp& app : fake.workspace.running) {
        apps.push_back(std::make_shared<RunningApplication>(RunningApplication{app}));
    }
    return apps;
}

RunningApp frontmostApplication() {
    log("frontmostApplication");
    // A frontmostPid that matches no running application gives null, just as an unset one does.
    return fake.workspace.frontmostPid ? withPid(*fake.workspace.frontmostPid) : nullptr;
}

RunningApp runningApplicationWithPid(int32_t pid) {
    log("runningApplicationWithPid " + std::to_string(pid));
    return withPid(pid);
}

std::optional<std::string> localizedName(const RunningApplication& app) {
    log("localizedName", app);
    return app.app.name;
}

std::optional<std::string> bundleIdentifier(const RunningApplication& app) {
    log("bundleIdentifier", app);
    return app.app.bundleId;
}

int32_t processIdentifier(const RunningApplication& app) {
    log("processIdentifier", app);
    return app.app.pid;
}

bool isActive(const RunningApplication& app) {
    log("isActive", app);
    return app.app.active;
}

int64_t activationPolicy(const RunningApplication& app) {
    log("activationPolicy", app);
    return app.app.policy;
}

std::optional<Url> bundleUrl(const RunningApplication& app) {
    log("bundleUrl", app);
    if (!app.app.bundlePath) return std::nullopt;
    return Url{*app.app.bundlePath};
}

void activate(const RunningApplication& app, uint64_t options) {
    // Only logged: the active flags and frontmostPid stay as the test set them.
    log("activate " + std::to_string(app.app.pid) + " options " + std::to_string(options));
}

std::optional<Url> urlForApplicationWithBundleIdentifier(const std::string& bundleId) {
    log("urlForApplicationWithBundleIdentifier " + bundleId);
    const auto found = fake.workspace.bundleIdUrls.find(bundleId);
    if (found == fake.workspace.bundleIdUrls.end()) return std::nullopt;
    return Url{found->second};
}

void openApplication(const Url& url, const OpenConfiguration& configuration,
                     LaunchCompletion completion) {
    log("openApplication " + url.path + " activates " +
        (configuration.activates ? "true" : "false"));
    switch (fake.workspace.launch) {
        case FakeLaunch::succeeds:
            // Runs before openApplication returns, so the caller must be ready for its completion
            // by then. The application is a default one, with pid 0 and no name, and isn't added
            // to the running ones.
            completion(std::make_shared<RunningApplication>(), std::nullopt);
            break;
        case FakeLaunch::fails:
            completion(nullptr, "the application could not be launched");
            break;
        // The completion is destroyed uncalled when this function returns.
        case FakeLaunch::neverRuns:
            break;
        case FakeLaunch::later:
            // Only one completion is held: a second launch replaces the first, which then never
            // runs.
            fake.workspace.heldCompletion = std::move(completion);
            break;
    }
}

BundleRef bundleAtUrl(const Url& url) {
    log("bundleAtUrl " + url.path);
    const auto found = fake.workspace.bundles.find(url.path);
    if (found == fake.workspace.bundles.end()) return nullptr;
    return std::make_shared<Bundle>(Bundle{url.path, found->second});
}

InfoValue infoValue(const Bundle& bundle, const std::string& key) {
    log("infoValue " + bundle.path + " " + key);
    const auto text = bundle.bundle.texts.find(key);
    // The first member tells whether the key is present, the second its text. A key found in both
    // tables counts as text; one found only in numbers gives true without a text, and one in
    // neither gives false.
    if (text != bundle.bundle.texts.end()) return {true, text->second};
    return {bundle.bundle.numbers.count(key) > 0, std::nullopt};
}

std::optional<std::string> bundleIdentifier(const Bundle& bundle) {
    log("bundleIdentifier " + bundle.path);
    return bundle.bundle.identifier;
}

Url homeDirectoryForCurrentUser() {
    log("homeDirectoryForCurrentUser");
    return Url{fake.workspace.home};
}

std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path) {
    log("contentsOfDirectory " + path);
    const auto found = fake.workspace.folders.find(path);
    // A path with no entry is unreadable and gives nullopt, whereas an entry with an empty list is
    // a readable, empty folder.
    if (found == fake.workspace.folders.end()) return std::nullopt;
    return found->second;
}

Url fileUrlWithPath(const std::string& path) {
    log("fileUrlWithPath " + path);
    return Url{path};
}

// Enough for the clean bundle paths that tests use.
std::string lastPathComponentWithoutExtension(const Url& url) {
    log("lastPathComponentWithoutExtension " + url.path);
    // For /Applications/Some.Tool.app the name is Some.Tool.app, and cutting at the last dot
    // leaves Some.Tool. With no slash, npos + 1 wraps to 0 and the whole path is the name; with no
    // dot, nothing is cut.
    const std::string name = url.path.substr(url.path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

std::vector<std::string> applicationFolders() {
    log("applicationFolders");
    if (fake.workspace.applicationFolders) return *fake.workspace.applicationFolders;
    // Asking for the home folder logs a line of its own after applicationFolders, which a test
    // that sets the folders doesn't get. With the default home the last entry is
    // /Users/tester/Applications.
    return {"/Applications", "/System/Applications", "/System/Applications/Utilities",
            "/Applications/Utilities", homeDirectoryForCurrentUser().path + "/Applications"};
}

std::string applicationBundleEnding() {
    log("applicationBundleEnding");
    return fake.workspace.bundleEnding;
}

std::vector<NamedApplication> installedApplicationNames() {
    log("installedApplicationNames");
    return fake.workspace.installedNames;
}

}  // namespace platform
