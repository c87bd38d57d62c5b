// The workspace on X11, before window ownership is read: no application is known to run, so
// there is nothing frontmost, nothing to activate and nothing that a launch could start.
//
// Names and identifiers handed out here go into replies as they are, and a reply with text that
// is not UTF-8 cannot be written: whatever comes from window properties, /proc or desktop entries
// must be checked (or repaired) before it is returned.
#include "apps/workspace.h"

namespace platform {

struct RunningApplication {};

std::vector<RunningApp> runningApplications() { return {}; }
RunningApp frontmostApplication() { return nullptr; }
RunningApp runningApplicationWithPid(int32_t) { return nullptr; }

// No running application is ever handed out, so these are never asked about one.
std::optional<std::string> localizedName(const RunningApplication&) { return std::nullopt; }
std::optional<std::string> bundleIdentifier(const RunningApplication&) { return std::nullopt; }
int32_t processIdentifier(const RunningApplication&) { return 0; }
bool isActive(const RunningApplication&) { return false; }
int64_t activationPolicy(const RunningApplication&) { return activationPolicyRegular; }
std::optional<Url> bundleUrl(const RunningApplication&) { return std::nullopt; }
void activate(const RunningApplication&, uint64_t) {}

// The error is reported at once, on the caller's thread: the waiting side takes the signal
// without waiting.
void openApplication(const Url&, const OpenConfiguration&, LaunchCompletion completion) {
    completion(nullptr, "launching is not supported on this desktop yet");
}

}  // namespace platform
