// Finding an application by the name the parent sends: a display name, a bundle name with or
// without ".app", or a bundle identifier.
#pragma once

#include <optional>
#include <string>

#include "apps/records.h"
#include "platform/workspace.h"

namespace apps {

// What a lookup found: a running application with its bundle URL (which it may lack), or the URL
// of an installed bundle alone, or nothing.
struct LookupResult {
    std::optional<platform::Url> url;
    platform::RunningApp running;
};

// The running applications first (by name, then identifier), then the workspace's bundle
// identifiers when the name holds a ".", then the application folders in order, then the names
// users see for installed applications where those are not their folder entries' names. Never
// fails.
LookupResult findApp(const std::string& name);

// What "resolve" answers: the record of what was found and whether anything was.
struct Resolution {
    AppRecord app;
    bool found = false;
};
Resolution resolveApp(const std::string& name);

}  // namespace apps
