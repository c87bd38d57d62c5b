// Installed applications on a Linux desktop are desktop entries in the XDG application folders;
// an entry stands as the application's bundle.
#include "apps/workspace.h"
#include "platform/x11/desktop_files_x11.h"
#include "platform/x11/utf8_x11.h"

namespace platform {

struct Bundle {
    x11::DesktopEntry entry;
};

std::vector<std::string> applicationFolders() { return x11::applicationFolderPaths(); }

std::string applicationBundleEnding() { return ".desktop"; }

// The identifier is compared with the ids of listed entries only; it never becomes part of a path.
std::optional<Url> urlForApplicationWithBundleIdentifier(const std::string& bundleId) {
    const std::optional<x11::DesktopEntry> entry = x11::entryWithIdentifier(bundleId);
    if (!entry) return std::nullopt;
    return Url{entry->path};
}

BundleRef bundleAtUrl(const Url& url) {
    std::optional<x11::DesktopEntry> entry = x11::desktopEntryAtPath(url.path);
    if (!entry) return nullptr;
    return std::make_shared<Bundle>(Bundle{std::move(*entry)});
}

InfoValue infoValue(const Bundle& bundle, const std::string& key) {
    std::optional<std::string> text;
    if (key == "CFBundleDisplayName") {
        text = x11::localizedValue(bundle.entry.keys, "Name", x11::messagesLocale());
    } else if (key == "CFBundleName") {
        text = bundle.entry.value("Name");
    }
    if (!text) return {};
    return {true, x11::validUtf8(*text)};
}

std::optional<std::string> bundleIdentifier(const Bundle& bundle) {
    return x11::validUtf8(x11::identifierOf(bundle.entry));
}

}  // namespace platform
