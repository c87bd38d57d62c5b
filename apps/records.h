// Application records: what a reply tells of one application. The full form comes from a running
// application, the bundle form from a bundle on disk, and the empty record stands for no
// application at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/workspace.h"

namespace apps {

struct AppRecord {
    enum class Form : std::uint8_t {
        none,     // no application: the reply's empty object
        bundle,   // "name" and "bundleId"
        running,  // "name", "bundleId", "pid" and "active"
    };
    Form form = Form::none;
    std::string name;
    std::string bundleId;
    std::int64_t pid = 0;  // of the running form only
    bool active = false;   // of the running form only

    bool operator==(const AppRecord&) const = default;
};

inline AppRecord bundleRecord(std::string name, std::string bundleId) {
    return {AppRecord::Form::bundle, std::move(name), std::move(bundleId)};
}
inline AppRecord runningRecord(std::string name, std::string bundleId, std::int64_t pid,
                               bool active) {
    return {AppRecord::Form::running, std::move(name), std::move(bundleId), pid, active};
}

// The full form; the empty record when `app` is null.
AppRecord appInfo(const platform::RunningApp& app);

// The bundle form of the bundle at `url`; the empty record when there is no URL or no bundle
// there.
AppRecord describe(const std::optional<platform::Url>& url);

// The first 60 running applications of the regular policy, in the workspace's order.
std::vector<AppRecord> runningApps();

// The workspace's frontmost application, or the empty record.
AppRecord frontmostApp();

// The application that owns the interface element at the point. A failed hit test falls back to
// the frontmost application; an owner that is not a running application gives the empty record.
AppRecord appAt(double x, double y);

}  // namespace apps
