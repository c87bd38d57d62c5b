// Starting a program detached from the helper, without a shell.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::freedesktop {

// Called once, on another thread, with nothing when the program has started, or the error.
using StartDone = std::function<void(std::optional<std::string> error)>;

// Starts the program in its own session, with stdin, stdout and stderr on /dev/null, in
// `workingFolder` when it is not empty, with no other descriptor of the helper's; a program name
// without "/" is sought in PATH. The helper keeps no child of it, so none becomes a zombie.
void startDetached(std::vector<std::string> arguments, std::string workingFolder, StartDone done);

// Calls `done` with `error` on another thread, as a start that failed before it began.
void reportDetached(std::string error, StartDone done);

}  // namespace platform::freedesktop
