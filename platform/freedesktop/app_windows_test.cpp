/*
 * Checks the order of the matching rules, the grouping of windows by process, and the fallbacks
 * for a name, all against one small table of entries. The grouping test includes the running test
 * process itself, so that the name read from /proc can be compared with a real one.
 */
#include "platform/freedesktop/app_windows.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace {

using platform::freedesktop::AppSnapshot;
using platform::freedesktop::AppWindow;
using platform::freedesktop::DesktopEntry;

DesktopEntry entry(std::string id, platform::freedesktop::EntryKeys keys) {
    return {"/apps/" + id, id, std::move(keys)};
}

// The first entry is there for the application id and the locale, the second for StartupWMClass,
// the third for the entry id, and the last for a match that brings no name.
const std::vector<DesktopEntry> entries = {
    entry("org.gnome.Edit.desktop", {{"Name", "Text Editor"}, {"Name[de]", "Texteditor"}}),
    entry("term.desktop", {{"Name", "Terminal"}, {"StartupWMClass", "XTerm"}}),
    entry("firefox.desktop", {{"Name", "Firefox"}}),
    entry("nameless.desktop", {}),
};

TEST(RunningApps, EntriesMatchByApplicationIdThenWmClassThenId) {
    struct Case {
        const char* what;
        std::vector<AppWindow> windows;
        const char* wantId;
    };
    // In the case with two windows, the first would match firefox.desktop by id, but the
    // StartupWMClass rule runs over both windows earlier and finds xterm on the second. In the
    // "nothing matches" case the application id carries the .desktop suffix, which the compared
    // identifier lacks.
    const Case cases[] = {
        {"application id, whatever the class",
         {{1, 5, true, "firefox", "Firefox", "ORG.GNOME.EDIT"}},
         "org.gnome.Edit.desktop"},
        {"StartupWMClass against the class", {{1, 5, true, "x", "xterm", ""}}, "term.desktop"},
        {"StartupWMClass against the instance",
         {{1, 5, true, "XTERM", "Other", ""}},
         "term.desktop"},
        {"StartupWMClass before the id, on any window",
         {{1, 5, true, "firefox", "F", ""}, {2, 5, true, "xterm", "X", ""}},
         "term.desktop"},
        {"id against the class", {{1, 5, true, "navigator", "FireFox", ""}}, "firefox.desktop"},
        {"nothing matches", {{1, 5, true, "fire", "fox", "firefox.desktop"}}, nullptr},
        {"empty classes match no empty values", {{1, 5, true, "", "", ""}}, nullptr},
    };
    for (const Case& c : cases) {
        const DesktopEntry* got = platform::freedesktop::matchingEntry(c.windows, entries);
        EXPECT_EQ(got ? got->id : "none", c.wantId ? c.wantId : "none") << c.what;
    }
}

TEST(RunningApps, WindowsGroupByProcessInFirstWindowOrder) {
    const int32_t self = getpid();
    std::string comm;
    std::getline(std::ifstream("/proc/self/comm"), comm);
    // Pid 7 is regular through window 14 alone, and takes its name from window 10, whose class
    // comes first. The test's own window has no class, which leaves only the process name. Window
    // 13 has no pid and must vanish.
    const std::vector<AppWindow> windows = {
        {10, 7, false, "util", "Util", ""},
        {11, self, false, "", "", ""},
        {12, 9, true, "edit", "Edit", "org.gnome.Edit"},
        {13, std::nullopt, true, "ghost", "Ghost", ""},
        {14, 7, true, "", "Second", ""},
        {15, 9, false, "", "", ""},
    };
    const std::vector<AppSnapshot> apps =
        platform::freedesktop::groupWindows(windows, entries, "de_DE", 9);
    // Stops the test on a wrong size, since the loop below indexes `want` by the size of `apps`.
    ASSERT_EQ(apps.size(), 3u);
    struct Want {
        int32_t pid;
        std::optional<std::string> name, bundleId, path;
        bool active, regular;
        std::vector<uint64_t> windows;
    };
    const Want want[] = {
        {7, "Util", std::nullopt, std::nullopt, false, true, {10, 14}},
        {self, comm, std::nullopt, std::nullopt, false, false, {11}},
        {9, "Texteditor", "org.gnome.Edit", "/apps/org.gnome.Edit.desktop", true, true, {12, 15}},
    };
    for (std::size_t i = 0; i < apps.size(); ++i) {
        EXPECT_EQ(apps[i].pid, want[i].pid);
        EXPECT_EQ(apps[i].name, want[i].name) << i;
        EXPECT_EQ(apps[i].bundleId, want[i].bundleId) << i;
        EXPECT_EQ(apps[i].bundlePath, want[i].path) << i;
        EXPECT_EQ(apps[i].active, want[i].active) << i;
        EXPECT_EQ(apps[i].regular, want[i].regular) << i;
        EXPECT_EQ(apps[i].windows, want[i].windows) << i;
    }
}

// The class differs from the entry id by its last byte, so the match comes through the instance.
// That byte, 0xff, is never valid in UTF-8 and must come out as U+FFFD, the three bytes EF BF BD.
TEST(RunningApps, AnEntryWithoutANameFallsBackToTheClass) {
    const auto apps = platform::freedesktop::groupWindows(
        {{1, 3, true, "nameless", "Nameless\xff", ""}}, entries, "C", std::nullopt);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].name, "Nameless\xEF\xBF\xBD");
    EXPECT_EQ(apps[0].bundleId, "nameless");
}

}  // namespace
