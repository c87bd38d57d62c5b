// "open": bringing an application to the front by name.
#pragma once

#include <optional>
#include <string>

#include "apps/records.h"

namespace apps {

// Activates the running application the name finds and answers its full record, or launches the
// installed one and answers its bundle record once the launch is done or the wait is over.
// Nothing when the name finds neither.
std::optional<AppRecord> openApp(const std::string& name);

}  // namespace apps
