// "open": bringing an application to the front by name.
#pragma once

#include <optional>
#include <string>

#include "apps/records.h"

namespace apps {

// What "open" did: the record of the application it found, and whether the system reported that
// its launch failed.
struct Opening {
    AppRecord app;
    bool launchFailed = false;
};

// Activates the running application the name finds and answers its full record, or launches the
// installed one and answers its bundle record once the launch is done or the wait is over; a
// launch still under way then is not a failure. Nothing when the name finds neither.
std::optional<Opening> openApp(const std::string& name);

}  // namespace apps
