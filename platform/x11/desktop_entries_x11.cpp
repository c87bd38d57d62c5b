// Installed applications on a Linux desktop are desktop entries in the XDG data folders. For now
// only their places are known; an entry has no bundle yet, so it is described as no application.
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "apps/workspace.h"

namespace platform {

struct Bundle {};

namespace {

// Relative and empty entries are ignored, as the XDG base directory rules ask.
bool usable(std::string_view folder) { return !folder.empty() && folder.front() == '/'; }

// "/usr/share/" and "/usr/share" name the same folder; a path is joined without doubled slashes.
std::string below(std::string_view folder, std::string_view name) {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    return std::string{folder} + "/" + std::string{name};
}

}  // namespace

// The user's own folder first, then the system-wide ones in their given order. The folder paths
// come from the environment as bytes; only entry names below them reach replies, and those are
// checked where the folder is listed.
std::vector<std::string> applicationFolders() {
    std::vector<std::string> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && usable(dataHome)) {
        folders.push_back(below(dataHome, "applications"));
    } else {
        const std::string home = homeDirectoryForCurrentUser().path;
        folders.push_back(below(home, ".local/share/applications"));
    }

    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string_view dirs =
        dataDirs && *dataDirs ? std::string_view{dataDirs} : "/usr/local/share:/usr/share";
    for (std::size_t from = 0; from <= dirs.size();) {
        const std::size_t colon = std::min(dirs.find(':', from), dirs.size());
        const std::string_view dir = dirs.substr(from, colon - from);
        if (usable(dir)) folders.push_back(below(dir, "applications"));
        from = colon + 1;
    }
    return folders;
}

std::string applicationBundleEnding() { return ".desktop"; }

std::optional<Url> urlForApplicationWithBundleIdentifier(const std::string&) {
    return std::nullopt;
}

BundleRef bundleAtUrl(const Url&) { return nullptr; }
InfoValue infoValue(const Bundle&, const std::string&) { return {}; }
std::optional<std::string> bundleIdentifier(const Bundle&) { return std::nullopt; }

}  // namespace platform
