// A desktop entry's Exec line made into arguments, without a shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/freedesktop/desktop_entries.h"

namespace platform::freedesktop {

// A command line, or why there is none.
struct CommandLine {
    std::vector<std::string> arguments;
    std::optional<std::string> error;
};

// Splits an Exec value (string escapes already undone) at unquoted spaces and tabs; inside double
// quotes a backslash escapes `"`, `` ` ``, `$` and `\`. An unclosed quote is an error, and so is
// a field code inside quotes: only "%%" may stand there, kept for the expansion to undo.
CommandLine splitExec(const std::string& exec);

// Expands the field codes of each argument: %f %u %F %U and the deprecated %d %D %n %N %v %m
// give nothing (an argument that was only the code goes), %i gives "--icon" and the icon when the
// argument is only %i, %c the localized name, %k the entry's file, %% a "%". Any other code
// makes the entry unlaunchable.
CommandLine expandFieldCodes(const std::vector<std::string>& arguments, const DesktopEntry& entry,
                             const std::string& locale);

// The entry's Exec line as arguments for the messages locale.
CommandLine commandLineOf(const DesktopEntry& entry);

}  // namespace platform::freedesktop
