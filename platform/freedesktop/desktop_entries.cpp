#include "platform/freedesktop/desktop_entries.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "text/ascii.h"

namespace platform::freedesktop {

namespace {

namespace fs = std::filesystem;

const std::string entryEnding = ".desktop";
// Deep enough for any real menu layout, shallow enough that a pathological tree cannot stall a
// request.
constexpr int maxFolderDepth = 8;
// A desktop entry is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t maxEntryBytes = 1 << 20;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

struct Listed {
    std::string id;
    std::string path;
};

// Names joined to the folder come from its own listing. Links to folders are not followed, so a
// loop cannot trap the walk; links to files are.
void listEntries(const fs::path& folder, const std::string& prefix, int depth,
                 std::vector<Listed>& out) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return;
    std::vector<fs::directory_entry> children;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        children.push_back(*it);
    }
    // The listing's order is the file system's whim; sorting makes the first of two clashing ids
    // the same on every run.
    std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& child : children) {
        const std::string name = child.path().filename().string();
        if (child.is_directory(error) && !child.is_symlink(error)) {
            if (depth < maxFolderDepth)
                listEntries(child.path(), prefix + name + "-", depth + 1, out);
        } else if (endsWith(name, entryEnding)) {
            out.push_back({prefix + name, child.path().string()});
        }
    }
}

std::optional<std::string> readSmallFile(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > maxEntryBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct LocaleParts {
    std::string language, country, modifier;
};

LocaleParts splitLocale(const std::string& locale) {
    LocaleParts parts;
    std::string rest = locale;
    if (const auto at = rest.find('@'); at != std::string::npos) {
        parts.modifier = rest.substr(at + 1);
        rest.erase(at);
    }
    if (const auto dot = rest.find('.'); dot != std::string::npos) rest.erase(dot);
    if (const auto underscore = rest.find('_'); underscore != std::string::npos) {
        parts.country = rest.substr(underscore + 1);
        rest.erase(underscore);
    }
    parts.language = rest;
    return parts;
}

}  // namespace

std::optional<std::string> DesktopEntry::value(const std::string& key) const {
    const auto it = keys.find(key);
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

bool DesktopEntry::hidden() const { return value("Hidden") == "true"; }

std::vector<std::string> applicationFolderPaths() {
    // Relative and empty entries do not count, as the XDG base directory rules ask.
    const auto usable = [](const std::string& dir) { return !dir.empty() && dir[0] == '/'; };
    const auto below = [](std::string dir, const char* name) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir + "/" + name;
    };
    std::vector<std::string> folders;
    const std::string dataHome = environment("XDG_DATA_HOME");
    if (usable(dataHome)) {
        folders.push_back(below(dataHome, "applications"));
    } else {
        std::string home = environment("HOME");
        if (home.empty()) {
            const passwd* user = getpwuid(getuid());
            home = user && user->pw_dir ? user->pw_dir : "/";
        }
        folders.push_back(below(home, ".local/share/applications"));
    }
    std::string dataDirs = environment("XDG_DATA_DIRS");
    if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
    std::stringstream dirs(dataDirs);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (usable(dir)) folders.push_back(below(dir, "applications"));
    }
    return folders;
}

std::string unescapeValue(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        switch (raw[i + 1]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += raw[i];
                continue;  // not an escape: keep the backslash, read on
        }
        ++i;
    }
    return out;
}

std::optional<EntryKeys> parseDesktopEntry(const std::string& text) {
    std::istringstream lines(text);
    bool seen = false;
    bool inside = false;
    EntryKeys keys;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string bare = trimmed(line);
        if (bare.empty() || bare[0] == '#') continue;
        if (bare[0] == '[') {
            inside = bare == "[Desktop Entry]";
            seen = seen || inside;
            continue;
        }
        if (!inside) continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals));
        if (key.empty()) continue;
        // Spaces after "=" are not part of the value; a later duplicate wins, as GLib has it.
        const std::string raw = line.substr(equals + 1);
        const auto start = raw.find_first_not_of(" \t");
        keys[key] = unescapeValue(start == std::string::npos ? "" : raw.substr(start));
    }
    if (!seen) return std::nullopt;
    return keys;
}

std::string messagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value = environment(name);
        if (!value.empty()) return value;
    }
    return {};
}

std::optional<std::string> localizedValue(const EntryKeys& keys, const std::string& key,
                                          const std::string& locale) {
    const LocaleParts parts = splitLocale(locale);
    std::vector<std::string> suffixes;
    if (!parts.language.empty() && parts.language != "C" && parts.language != "POSIX") {
        const std::string mod = parts.modifier.empty() ? "" : "@" + parts.modifier;
        const std::string withCountry =
            parts.country.empty() ? parts.language : parts.language + "_" + parts.country;
        if (!parts.country.empty() && !mod.empty()) suffixes.push_back(withCountry + mod);
        if (!parts.country.empty()) suffixes.push_back(withCountry);
        if (!mod.empty()) suffixes.push_back(parts.language + mod);
        suffixes.push_back(parts.language);
    }
    for (const std::string& suffix : suffixes) {
        if (const auto it = keys.find(key + "[" + suffix + "]"); it != keys.end())
            return it->second;
    }
    if (const auto it = keys.find(key); it != keys.end()) return it->second;
    return std::nullopt;
}

std::optional<DesktopEntry> readDesktopEntry(const std::string& path, const std::string& id) {
    const std::optional<std::string> text = readSmallFile(path);
    if (!text) return std::nullopt;
    std::optional<EntryKeys> keys = parseDesktopEntry(*text);
    if (!keys) return std::nullopt;
    return DesktopEntry{path, id, std::move(*keys)};
}

std::optional<DesktopEntry> desktopEntryAtPath(const std::string& path) {
    std::string id = fs::path(path).filename().string();
    for (const std::string& folder : applicationFolderPaths()) {
        const std::string prefix = folder + "/";
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
            id = path.substr(prefix.size());
            std::replace(id.begin(), id.end(), '/', '-');
            break;
        }
    }
    return readDesktopEntry(path, id);
}

namespace {

// Every entry of every folder, folders in order; an id seen in an earlier folder shadows the
// same id further down, whatever that earlier file holds.
std::vector<Listed> visibleListing() {
    std::vector<Listed> visible;
    std::set<std::string> seen;
    for (const std::string& folder : applicationFolderPaths()) {
        std::vector<Listed> listed;
        listEntries(folder, "", 0, listed);
        for (Listed& item : listed) {
            if (seen.insert(item.id).second) visible.push_back(std::move(item));
        }
    }
    return visible;
}

}  // namespace

std::vector<DesktopEntry> installedEntries() {
    std::vector<DesktopEntry> entries;
    for (const Listed& item : visibleListing()) {
        std::optional<DesktopEntry> entry = readDesktopEntry(item.path, item.id);
        if (entry && !entry->hidden()) entries.push_back(std::move(*entry));
    }
    return entries;
}

std::optional<DesktopEntry> entryWithIdentifier(const std::string& identifier) {
    for (const Listed& item : visibleListing()) {
        const std::string bare = item.id.substr(0, item.id.size() - entryEnding.size());
        if (!text::equalIgnoringAsciiCase(bare, identifier)) continue;
        std::optional<DesktopEntry> entry = readDesktopEntry(item.path, item.id);
        if (entry && !entry->hidden()) return entry;
    }
    return std::nullopt;
}

std::string identifierOf(const DesktopEntry& entry) {
    return endsWith(entry.id, entryEnding)
               ? entry.id.substr(0, entry.id.size() - entryEnding.size())
               : entry.id;
}

}  // namespace platform::freedesktop
