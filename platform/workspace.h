// The workspace operations the application catalogue rests on: running applications, bundles on
// disk, folder listings and launching. Each backend gives them their platform meaning; the rules
// that use them (records, lookup, launch) are written once, elsewhere in apps/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct RunningApplication;  // owned by the backend
struct Bundle;              // owned by the backend
using RunningApp = std::shared_ptr<RunningApplication>;
using BundleRef = std::shared_ptr<Bundle>;

// A file URL; only its path matters to the program.
struct Url {
    std::string path;
    friend bool operator==(const Url&, const Url&) = default;
};

constexpr int64_t activationPolicyRegular = 0;

// In the workspace's order.
std::vector<RunningApp> runningApplications();
RunningApp frontmostApplication();  // null when there is none
RunningApp runningApplicationWithPid(int32_t pid);

std::optional<std::string> localizedName(const RunningApplication& app);
std::optional<std::string> bundleIdentifier(const RunningApplication& app);
int32_t processIdentifier(const RunningApplication& app);
bool isActive(const RunningApplication& app);
int64_t activationPolicy(const RunningApplication& app);
std::optional<Url> bundleUrl(const RunningApplication& app);
// Requests activation; whether the system honours it is not reported.
void activate(const RunningApplication& app, uint64_t options);

std::optional<Url> urlForApplicationWithBundleIdentifier(const std::string& bundleId);

struct OpenConfiguration {
    bool activates = false;
};
// Called once, on a thread of the backend's choosing, with the launched application and an error
// text, each possibly absent.
using LaunchCompletion = std::function<void(RunningApp launched, std::optional<std::string> error)>;
// Returns without waiting for the launch.
void openApplication(const Url& url, const OpenConfiguration& configuration,
                     LaunchCompletion completion);

// A bundle's info value: absent, a text, or present but of another kind.
struct InfoValue {
    bool present = false;
    std::optional<std::string> text;
};

BundleRef bundleAtUrl(const Url& url);  // null when there is no bundle there
InfoValue infoValue(const Bundle& bundle, const std::string& key);
std::optional<std::string> bundleIdentifier(const Bundle& bundle);

Url homeDirectoryForCurrentUser();
// Entry names one level deep, in the listing's order; nothing when the folder cannot be listed.
std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path);
Url fileUrlWithPath(const std::string& path);
// The URL's last path component with its extension removed.
std::string lastPathComponentWithoutExtension(const Url& url);

// Where installed applications live, searched in this order, and the name ending that marks an
// application bundle in them.
std::vector<std::string> applicationFolders();
std::string applicationBundleEnding();

// An installed application by the name a user sees for it, in the messages locale.
struct NamedApplication {
    std::string name;
    Url url;
};
// The installed applications whose user-visible name is not the name of their entry in an
// application folder, in the folders' order; empty where the two are always the same.
std::vector<NamedApplication> installedApplicationNames();

}  // namespace platform
