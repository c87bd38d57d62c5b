// Installed applications on a freedesktop system: the desktop entries in the XDG application
// folders, read afresh on every call.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::freedesktop {

// The keys of a desktop entry's [Desktop Entry] group, values with their escapes undone. Keys
// keep their locale suffix ("Name[de]").
using EntryKeys = std::map<std::string, std::string>;

struct DesktopEntry {
    std::string path;  // the file
    std::string id;    // its path below the application folder, "/" turned into "-"
    EntryKeys keys;
    std::optional<std::string> value(const std::string& key) const;
    bool hidden() const;
};

// $XDG_DATA_HOME/applications (default ~/.local/share/applications), then each $XDG_DATA_DIRS
// entry's applications (default /usr/local/share and /usr/share), in that order; relative entries
// do not count.
std::vector<std::string> applicationFolderPaths();

// The [Desktop Entry] group of a key file; nothing when the text has no such group.
std::optional<EntryKeys> parseDesktopEntry(const std::string& text);
// Undoes the string escapes \s \n \t \r \\; any other backslash stays as it is.
std::string unescapeValue(const std::string& raw);

// The messages locale from LC_ALL, LC_MESSAGES or LANG, the first that is set and not empty.
std::string messagesLocale();
// The value of `key` for `locale` ("ll_CC.ENC@mod"): key[ll_CC@mod], key[ll_CC], key[ll@mod],
// key[ll], then key itself.
std::optional<std::string> localizedValue(const EntryKeys& keys, const std::string& key,
                                          const std::string& locale);

// The entry in that file, with `id` as given; nothing when it is no desktop entry.
std::optional<DesktopEntry> readDesktopEntry(const std::string& path, const std::string& id);
// Reads the file at `path` and works out its id from the application folder holding it.
std::optional<DesktopEntry> desktopEntryAtPath(const std::string& path);

// Every visible entry, one per id: an id in an earlier folder shadows the same id further on,
// and a shadowing entry that is hidden takes the lower ones with it.
std::vector<DesktopEntry> installedEntries();
// The visible entry whose id without ".desktop" equals `identifier`, ignoring ASCII case; the
// identifier is only compared, never made into a path.
std::optional<DesktopEntry> entryWithIdentifier(const std::string& identifier);

// The id without its ".desktop" ending.
std::string identifierOf(const DesktopEntry& entry);

}  // namespace platform::freedesktop
