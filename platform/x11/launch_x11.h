// Launching a desktop entry: its Exec line made into arguments without a shell, and the program
// started detached from the helper.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/desktop_files_x11.h"

namespace platform::x11 {

// A command line, or why there is none.
struct CommandLine {
    std::vector<std::string> arguments;
    std::optional<std::string> error;
};

// Splits an Exec value (string escapes already undone) at unquoted spaces and tabs; inside double
// quotes a backslash escapes `"`, `` ` ``, `$` and `\`. An unclosed quote is an error.
CommandLine splitExec(const std::string& exec);

// Expands the field codes of each argument: %f %u %F %U and the deprecated %d %D %n %N %v %m
// give nothing (an argument that was only the code goes), %i gives "--icon" and the icon when the
// argument is only %i, %c the localized name, %k the entry's file, %% a "%". Any other code
// makes the entry unlaunchable.
CommandLine expandFieldCodes(const std::vector<std::string>& arguments, const DesktopEntry& entry,
                             const std::string& locale);

// The entry's Exec line as arguments for the messages locale.
CommandLine commandLineOf(const DesktopEntry& entry);

// Called once, on another thread, with nothing when the program has started, or the error.
using StartDone = std::function<void(std::optional<std::string> error)>;

// Starts the program in its own session, with stdin, stdout and stderr on /dev/null, in
// `workingFolder` when it is not empty, with no other descriptor of the helper's; a program name
// without "/" is sought in PATH. The helper keeps no child of it, so none becomes a zombie.
void startDetached(std::vector<std::string> arguments, std::string workingFolder, StartDone done);

// Calls `done` with `error` on another thread, as a start that failed before it began.
void reportDetached(std::string error, StartDone done);

}  // namespace platform::x11
