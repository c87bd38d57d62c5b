#include "apps/records.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "platform/accessibility.h"

namespace apps {

namespace {

constexpr std::size_t maxListed = 60;

// A value that is present but not text counts as missing; an empty text is a name.
std::optional<std::string> infoText(const platform::Bundle& bundle, const char* key) {
    platform::InfoValue value = platform::infoValue(bundle, key);
    if (!value.present) return std::nullopt;
    return std::move(value.text);
}

// Single precision, rounded to nearest as IEEE arithmetic rounds: a double beyond the largest
// float by half a float step or more becomes infinite, like any conversion on the first platform's
// hardware. The language leaves conversions out of float's finite range undefined, so the
// overflow is spelled out.
float toFloat(double value) {
    // Halfway between the largest float and 2^128; a tie goes to the even 2^128, which is infinity.
    constexpr double overflowFrom = 0x1.ffffffp+127;
    if (value >= overflowFrom) return std::numeric_limits<float>::infinity();
    if (value <= -overflowFrom) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace

AppRecord appInfo(const platform::RunningApp& app) {
    if (!app) return {};
    // Read in this order: name, identifier, process, active.
    std::string name = platform::localizedName(*app).value_or(std::string{});
    std::string bundleId = platform::bundleIdentifier(*app).value_or(std::string{});
    const int64_t pid = platform::processIdentifier(*app);
    const bool active = platform::isActive(*app);
    return runningRecord(std::move(name), std::move(bundleId), pid, active);
}

AppRecord describe(const std::optional<platform::Url>& url) {
    if (!url) return {};
    const platform::BundleRef bundle = platform::bundleAtUrl(*url);
    if (!bundle) return {};
    std::optional<std::string> name = infoText(*bundle, "CFBundleDisplayName");
    if (!name) name = infoText(*bundle, "CFBundleName");
    if (!name) name = platform::lastPathComponentWithoutExtension(*url);
    return bundleRecord(std::move(*name),
                        platform::bundleIdentifier(*bundle).value_or(std::string{}));
}

std::vector<AppRecord> runningApps() {
    std::vector<AppRecord> records;
    for (const platform::RunningApp& app : platform::runningApplications()) {
        if (records.size() == maxListed) break;
        if (app && platform::activationPolicy(*app) == platform::activationPolicyRegular) {
            records.push_back(appInfo(app));
        }
    }
    return records;
}

AppRecord frontmostApp() { return appInfo(platform::frontmostApplication()); }

AppRecord appAt(double x, double y) {
    const platform::AccessibilityPtr systemWide{platform::createSystemWideElement()};
    platform::AccessibilityObject* raw = nullptr;
    const int status =
        platform::copyElementAtPosition(systemWide.get(), toFloat(x), toFloat(y), &raw);
    const platform::AccessibilityPtr hit{raw};
    if (status != platform::axSuccess || !hit) return frontmostApp();
    int32_t pid = 0;  // stays 0 when the owner cannot be told
    platform::elementPid(hit.get(), &pid);
    return appInfo(platform::runningApplicationWithPid(pid));
}

}  // namespace apps
