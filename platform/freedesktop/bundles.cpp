// Installed applications on a Linux desktop are desktop entries in the XDG application folders;
// an entry stands as the application's bundle.
#include "platform/freedesktop/desktop_entries.h"
#include "platform/workspace.h"
#include "text/utf8.h"

namespace platform {

struct Bundle {
    freedesktop::DesktopEntry entry;
};

std::vector<std::string> applicationFolders() { return freedesktop::applicationFolderPaths(); }

std::string applicationBundleEnding() { return ".desktop"; }

// A desktop entry's file is named by its id; users see its Name.
std::vector<NamedApplication> installedApplicationNames() {
    const std::string locale = freedesktop::messagesLocale();
    std::vector<NamedApplication> named;
    for (const freedesktop::DesktopEntry& entry : freedesktop::installedEntries()) {
        if (std::optional<std::string> name =
                freedesktop::localizedValue(entry.keys, "Name", locale))
            named.push_back({text::validUtf8(*name), Url{entry.path}});
    }
    return named;
}

// The identifier is compared with the ids of listed entries only; it never becomes part of a path.
std::optional<Url> urlForApplicationWithBundleIdentifier(const std::string& bundleId) {
    const std::optional<freedesktop::DesktopEntry> entry =
        freedesktop::entryWithIdentifier(bundleId);
    if (!entry) return std::nullopt;
    return Url{entry->path};
}

BundleRef bundleAtUrl(const Url& url) {
    std::optional<freedesktop::DesktopEntry> entry = freedesktop::desktopEntryAtPath(url.path);
    if (!entry) return nullptr;
    return std::make_shared<Bundle>(Bundle{std::move(*entry)});
}

InfoValue infoValue(const Bundle& bundle, const std::string& key) {
    std::optional<std::string> text;
    if (key == "CFBundleDisplayName") {
        text =
            freedesktop::localizedValue(bundle.entry.keys, "Name", freedesktop::messagesLocale());
    } else if (key == "CFBundleName") {
        text = bundle.entry.value("Name");
    }
    if (!text) return {};
    return {true, text::validUtf8(*text)};
}

std::optional<std::string> bundleIdentifier(const Bundle& bundle) {
    return text::validUtf8(freedesktop::identifierOf(bundle.entry));
}

}  // namespace platform
