#include "apps/lookup.h"

#include <gtest/gtest.h>

#include <functional>

#include "fake.h"
#include "print_records.h"

namespace apps {

namespace {

using Log = std::vector<std::string>;
using Path = std::optional<std::string>;
using Pid = std::optional<int32_t>;

const std::string home = "/Users/tester/Applications";

// Running and installed applications that the cases below search among.
void setScene() {
    resetFake();
    FakeWorkspace& w = fake.workspace;
    w.running = {
        {.name = "Finder",
         .bundleId = "com.apple.finder",
         .pid = 10,
         .active = true,
         .bundlePath = "/System/Library/CoreServices/Finder.app"},
        {.name = "Notes",
         .bundleId = "com.apple.Notes",
         .pid = 11,
         .bundlePath = "/System/Applications/Notes.app"},
        {.name = "webs", .bundleId = "org.example.webs", .pid = 12},  // no bundle URL
        {.name = "Web.Apps", .bundleId = "org.example.web.apps", .pid = 13},
        // A decomposed "é": "e" and a combining acute.
        {.name = "Cafe\u0301", .bundleId = "org.example.cafe", .pid = 14},
        // Not of the regular policy.
        {.name = "Sync Helper", .bundleId = "com.example.helper", .pid = 15, .policy = 2},
        {.name = "Mirror", .bundleId = "dup", .pid = 16},
        {.name = "dup", .bundleId = "org.example.dup", .pid = 17},
    };
    w.bundleIdUrls = {{"org.mozilla.firefox", "/Applications/Firefox.app"},
                      {".app", "/Applications/Odd.app"}};
    w.folders = {
        {"/Applications",
         {"Safari.app", "Calculator Pro.app", "com.example.tool.app", "Notes.app", "Xcode.app"}},
        {"/System/Applications", {"Calculator.app", "Notes.app"}},
        // "/System/Applications/Utilities" cannot be listed.
        {"/Applications/Utilities", {"Terminal.app", "Calculator.app"}},
        {home, {"Safari.app", "R\u00e9sum\u00e9.app", "Pages.app"}},  // precomposed
    };
}

struct Want {
    Path url;
    Pid running;
};

void expectFound(const LookupResult& got, const Want& want) {
    EXPECT_EQ(got.url ? Path{got.url->path} : Path{}, want.url);
    EXPECT_EQ(got.running ? Pid{platform::processIdentifier(*got.running)} : Pid{}, want.running);
}

TEST(FindApp, ComparesTheQueryWithRunningThenInstalledApplications) {
    struct Case {
        const char* name;
        Want want;
    };
    const Want safari{"/Applications/Safari.app", {}};
    const Case cases[] = {
        {"Safari", safari},
        {"Safari.app", safari},
        {"SAFARI.APP", safari},  // lower-casing comes before the removal
        {"sa.appfari", safari},  // inside a word
        // Running before installed.
        {"Notes", {"/System/Applications/Notes.app", 11}},
        {"nOtEs.App", {"/System/Applications/Notes.app", 11}},
        {"webs", {{}, 12}},      // found although it has no bundle URL
        {"Web.Apps", {{}, 12}},  // "webs": the running name keeps its own ".app"
        {"web.apps.app", {{}, 12}},
        {"Caf\u00e9", {{}, 14}},  // precomposed query, decomposed name
        {"R\u00e9sume\u0301", {home + "/R\u00e9sum\u00e9.app", {}}},  // and the other way round
        {"org.example.CAFE", {{}, 14}},                               // by identifier
        {"Finder", {"/System/Library/CoreServices/Finder.app", 10}},
        // "apple" holds ".app" too: what is compared is "comle.finder", which nothing matches.
        {"com.apple.finder", {}},
        {"sync helper", {{}, 15}},  // every policy counts
        {"dup", {{}, 16}},          // by identifier, and before a later one by name
        {"org.mozilla.Firefox", {"/Applications/Firefox.app", {}}},
        {"com.example.tool", {"/Applications/com.example.tool.app", {}}},
        {"Calculator", {"/System/Applications/Calculator.app", {}}},  // not "Calculator Pro"
        {"Terminal", {"/Applications/Utilities/Terminal.app", {}}},
        {"Pages", {home + "/Pages.app", {}}},
        {"Calculator Pr", {}},
        {" Notes", {}},
        {"Cafe", {}},
        {"..appapp", {"/Applications/Odd.app", {}}},  // one pass: a joined ".app" stays
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setScene();
        expectFound(findApp(c.name), c.want);
    }
}

TEST(FindApp, TheEmptyNameMatchesAnApplicationWithoutNameOrIdentifierOrAnEntryNamedApp) {
    struct Case {
        const char* what;
        std::function<void(FakeWorkspace&)> change;
        Want want;
    };
    const Case cases[] = {
        {"an absent name",
         [](FakeWorkspace& w) { w.running.push_back({.bundleId = "org.x", .pid = 30}); },
         {{}, 30}},
        {"an empty identifier",
         [](FakeWorkspace& w) { w.running.push_back({.name = "X", .bundleId = "", .pid = 31}); },
         {{}, 31}},
        {"an entry named .app",
         [](FakeWorkspace& w) { w.folders["/Applications/Utilities"].push_back(".APP"); },
         {"/Applications/Utilities/.APP", {}}},
    };
    for (const char* name : {"", ".app", ".App"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string{name} + " with " + c.what);
            setScene();
            c.change(fake.workspace);
            expectFound(findApp(name), c.want);
        }
    }
}

TEST(FindApp, ANameWithoutADotSkipsTheIdentifierLookup) {
    resetFake();
    fake.workspace.running = {{.name = "Finder", .bundleId = "com.apple.finder", .pid = 10}};
    fake.workspace.bundleIdUrls = {{"pages", "/Elsewhere/Pages.app"}};
    fake.workspace.folders = {{"/Applications", {"Keynote.app", "pages.APP", "Pages.app"}}};

    expectFound(findApp("Pages"), {"/Applications/pages.APP", {}});
    EXPECT_EQ(fake.log, (Log{"runningApplications", "localizedName 10", "bundleIdentifier 10",
                             "applicationFolders", "homeDirectoryForCurrentUser",
                             "applicationBundleEnding", "contentsOfDirectory /Applications",
                             "fileUrlWithPath /Applications/pages.APP"}));
}

TEST(FindApp, ADottedNameTheWorkspaceDoesNotKnowGoesOnToTheFolders) {
    resetFake();
    fake.workspace.folders = {{"/System/Applications/Utilities", {"Org.Example.Tool.app"}},
                              {home, {"org.example.tool.app"}}};

    expectFound(findApp("org.example.TOOL.app"),
                {"/System/Applications/Utilities/Org.Example.Tool.app", {}});
    EXPECT_EQ(fake.log,
              (Log{"runningApplications", "urlForApplicationWithBundleIdentifier org.example.tool",
                   "applicationFolders", "homeDirectoryForCurrentUser", "applicationBundleEnding",
                   "contentsOfDirectory /Applications", "contentsOfDirectory /System/Applications",
                   "contentsOfDirectory /System/Applications/Utilities",
                   "fileUrlWithPath /System/Applications/Utilities/Org.Example.Tool.app"}));
}

TEST(FindApp, SearchesTheFoldersThePlatformNamesWithItsEnding) {
    resetFake();
    fake.workspace.applicationFolders = {
        {"/home/u/.local/share/applications", "/usr/share/applications"}};
    fake.workspace.bundleEnding = ".desktop";
    fake.workspace.folders = {
        {"/usr/share/applications", {"gedit.app", "org.gnome.gedit.desktop"}}};

    expectFound(findApp("org.gnome.gedit"),
                {"/usr/share/applications/org.gnome.gedit.desktop", {}});
    expectFound(findApp("gedit"), {});
}

// Where a folder entry is not named as users know the application (a desktop file's id against
// its Name), the name users see finds it too, compared as any name is, after every entry.
TEST(FindApp, AnInstalledApplicationIsFoundByItsShownNameAfterTheEntries) {
    const std::string folder = "/usr/share/applications";
    const auto scene = [&] {
        resetFake();
        fake.workspace.running = {
            {.name = "Running Tool", .bundleId = "org.example.run", .pid = 40}};
        fake.workspace.applicationFolders = {{folder}};
        fake.workspace.bundleEnding = ".desktop";
        fake.workspace.folders = {
            {folder, {"firefox-esr.desktop", "debian-xterm.desktop", "files.desktop"}}};
        fake.workspace.installedNames = {
            {"Firefox ESR", {folder + "/firefox-esr.desktop"}},
            {"XTerm", {folder + "/debian-xterm.desktop"}},
            {"Other", {folder + "/files.desktop"}},
            {"Files", {folder + "/org.gnome.Nautilus.desktop"}},
            {"Cafe\u0301", {folder + "/cafe.desktop"}},  // decomposed
            {"Running Tool", {folder + "/run.desktop"}},
            {"Tool.app", {folder + "/tool.desktop"}},
        };
    };
    struct Case {
        const char* name;
        Path url;
    };
    const Case cases[] = {
        {"Firefox ESR", folder + "/firefox-esr.desktop"},
        {"firefox esr.APP", folder + "/firefox-esr.desktop"},
        {"firefox-esr", folder + "/firefox-esr.desktop"},  // by its id, as before
        {"xterm", folder + "/debian-xterm.desktop"},
        {"files", folder + "/files.desktop"},  // an entry's id comes before another's name
        {"Caf\u00e9", folder + "/cafe.desktop"},
        {"Running Tool", {}},  // the running one, found first
        {"Tool", {}},          // the shown name keeps its own ".app", as a running one does
        {"Firefox", {}},       // whole names only
        {"ESR", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene();
        const LookupResult found = findApp(c.name);
        EXPECT_EQ(found.url ? Path{found.url->path} : Path{}, c.url);
        EXPECT_EQ(found.running != nullptr, std::string(c.name) == "Running Tool");
    }
    // Only once every folder has been searched.
    scene();
    findApp("XTerm");
    EXPECT_EQ(fake.log, (Log{"runningApplications", "localizedName 40", "bundleIdentifier 40",
                             "applicationFolders", "applicationBundleEnding",
                             "contentsOfDirectory " + folder, "installedApplicationNames"}));
}

TEST(Resolve, AlwaysAnswersWithAppAndFound) {
    struct Case {
        const char* name;
        AppRecord app;
        bool found;
    };
    const Case cases[] = {
        // A running match answers with its full form, also without a bundle URL.
        {"webs", runningRecord("webs", "org.example.webs", 12, false), true},
        // An installed one with its bundle form.
        {"Notes.app", bundleRecord("Notes", "com.apple.Notes"), true},
        // Found, but there is no bundle to describe.
        {"Terminal", AppRecord{}, true},
        {"Nothing", AppRecord{}, false},
        // What a name that is not text comes to (the command reads it as the empty name).
        {"", AppRecord{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setScene();
        fake.workspace.running.erase(fake.workspace.running.begin() + 1);  // Notes is not running
        fake.workspace.bundles["/Applications/Notes.app"] = {.texts = {{"CFBundleName", "Notes"}},
                                                             .identifier = "com.apple.Notes"};
        const Resolution resolved = resolveApp(c.name);
        EXPECT_EQ(resolved.app, c.app);
        EXPECT_EQ(resolved.found, c.found);
    }
}

}  // namespace

}  // namespace apps
