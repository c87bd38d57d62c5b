// Application records: the JSON objects that describe one application in a reply. The full form
// comes from a running application, the bundle form from a bundle on disk, and the empty object
// stands for no application at all.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/workspace.h"

namespace apps {

// "name", "bundleId", "pid", "active"; the empty object when `app` is null.
nlohmann::json appInfo(const platform::RunningApp& app);

// "name" and "bundleId" of the bundle at `url`; the empty object when there is no URL or no
// bundle there.
nlohmann::json describe(const std::optional<platform::Url>& url);

// The first 60 running applications of the regular policy, in the workspace's order.
nlohmann::json runningApps();

// The workspace's frontmost application, or the empty object.
nlohmann::json frontmostApp();

// The application that owns the interface element at the point. A failed hit test falls back to
// the frontmost application; an owner that is not a running application gives the empty object.
nlohmann::json appAt(double x, double y);

}  // namespace apps
