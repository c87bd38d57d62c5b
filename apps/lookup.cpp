#include "apps/lookup.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "apps/records.h"
#include "platform/text.h"

namespace apps {

namespace {

constexpr std::string_view appSuffix = ".app";

// Compares after lower-casing, under canonical equivalence. `wanted` is already in canonical
// form; `candidate` is the platform's text as it comes.
bool sameName(const std::optional<std::string>& candidate, const std::string& wanted) {
    return platform::canonicalForm(platform::lowerCase(candidate.value_or(std::string{}))) ==
           wanted;
}

LookupResult findRunning(const std::string& wanted) {
    // Every policy counts here, unlike in the list of running applications.
    for (const platform::RunningApp& app : platform::runningApplications()) {
        if (!app) continue;
        if (sameName(platform::localizedName(*app), wanted) ||
            sameName(platform::bundleIdentifier(*app), wanted)) {
            return {platform::bundleUrl(*app), app};
        }
    }
    return {};
}

std::optional<platform::Url> findInFolders(const std::string& query) {
    // Worked out afresh for every search: the home folder is one of them.
    const std::vector<std::string> folders = platform::applicationFolders();
    const std::string wanted = platform::canonicalForm(query + platform::applicationBundleEnding());
    for (const std::string& folder : folders) {
        const std::optional<std::vector<std::string>> entries =
            platform::contentsOfDirectory(folder);
        if (!entries) continue;  // missing or unreadable: the next folder may still hold it
        for (const std::string& entry : *entries) {
            if (sameName(entry, wanted)) return platform::fileUrlWithPath(folder + "/" + entry);
        }
    }
    return std::nullopt;
}

// After the folders' entries, the names users see for installed applications where those differ.
std::optional<platform::Url> findByShownName(const std::string& wanted) {
    for (const platform::NamedApplication& app : platform::installedApplicationNames()) {
        if (sameName(app.name, wanted)) return app.url;
    }
    return std::nullopt;
}

// The query every step compares with.
std::string lookupQuery(const std::string& name) {
    // Lower-casing first means ".APP" and ".App" go too. One left-to-right pass: text that the
    // removal joins into a new ".app" stays.
    const std::string lowered = platform::lowerCase(name);
    std::string query;
    std::size_t from = 0;
    for (std::size_t at = lowered.find(appSuffix); at != std::string::npos;
         at = lowered.find(appSuffix, from)) {
        query.append(lowered, from, at - from);
        from = at + appSuffix.size();
    }
    query.append(lowered, from);
    return query;
}

}  // namespace

LookupResult findApp(const std::string& name) {
    // No application's name comes near this long, and the text operations the comparisons rest
    // on take no more: such a name matches nothing rather than a shortened copy of itself.
    if (name.size() > platform::longestText) return {};
    const std::string query = lookupQuery(name);
    LookupResult running = findRunning(platform::canonicalForm(query));
    if (running.running) return running;
    if (query.find('.') != std::string::npos) {
        if (std::optional<platform::Url> url =
                platform::urlForApplicationWithBundleIdentifier(query)) {
            return {std::move(url), nullptr};
        }
    }
    if (std::optional<platform::Url> url = findInFolders(query)) return {std::move(url), nullptr};
    return {findByShownName(platform::canonicalForm(query)), nullptr};
}

Resolution resolveApp(const std::string& name) {
    const LookupResult found = findApp(name);
    if (found.running) return {appInfo(found.running), true};
    return {describe(found.url), found.url.has_value()};
}

}  // namespace apps
