// The workspace operations of the Wayland backend, as the Linux selector hands them on: the
// running applications are the owners of the compositor's toplevel windows.
#pragma once

#include "platform/workspace.h"

namespace platform::wayland {

std::vector<RunningApp> runningApplications();
RunningApp frontmostApplication();
RunningApp runningApplicationWithPid(int32_t pid);
std::optional<std::string> localizedName(const RunningApplication& app);
std::optional<std::string> bundleIdentifier(const RunningApplication& app);
int32_t processIdentifier(const RunningApplication& app);
bool isActive(const RunningApplication& app);
int64_t activationPolicy(const RunningApplication& app);
std::optional<Url> bundleUrl(const RunningApplication& app);
void activate(const RunningApplication& app, uint64_t options);

}  // namespace platform::wayland
