#include "platform/freedesktop/desktop_entries.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "scoped_env.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::freedesktop::EntryKeys;

// A home data folder and two system data folders, each with an applications folder.
class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"home/applications", "one/applications", "two/applications"}) {
            fs::create_directories(root / d);
        }
        home.emplace("XDG_DATA_HOME", (root / "home").c_str());
        dirs.emplace("XDG_DATA_DIRS",
                     ((root / "one").string() + ":" + (root / "two").string()).c_str());
    }

    std::string write(const std::string& relative, const std::string& text) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }

    const support::ScratchFolder scratch;
    const fs::path root = scratch.path();
    std::optional<ScopedEnv> home, dirs;
};

TEST(DesktopEntries, ApplicationFoldersFollowTheXdgVariables) {
    struct Case {
        const char* dataHome;
        const char* home;
        const char* dataDirs;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {nullptr,
         "/h",
         nullptr,
         {"/h/.local/share/applications", "/usr/local/share/applications",
          "/usr/share/applications"}},
        {"",
         "/h",
         "",
         {"/h/.local/share/applications", "/usr/local/share/applications",
          "/usr/share/applications"}},
        {"/data/",
         "/h",
         "/a/:/b::/c",
         {"/data/applications", "/a/applications", "/b/applications", "/c/applications"}},
        {"relative", "/h", "rel:/a", {"/h/.local/share/applications", "/a/applications"}},
    };
    for (const Case& c : cases) {
        const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        const ScopedEnv home("HOME", c.home);
        const ScopedEnv dataDirs("XDG_DATA_DIRS", c.dataDirs);
        EXPECT_EQ(platform::freedesktop::applicationFolderPaths(), c.want)
            << (c.dataDirs ? c.dataDirs : "-");
    }
}

TEST(DesktopEntries, KeyFileParsing) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<EntryKeys> want;
    };
    const Case cases[] = {
        {"escapes and spacing",
         "# comment\n[Desktop Entry]\nName = A\\sb\\tc\\nd\\re\\\\f\\x\nExec=  run  \nEmpty=\n",
         EntryKeys{{"Name", "A b\tc\nd\re\\f\\x"}, {"Exec", "run  "}, {"Empty", ""}}},
        {"other groups ignored, CRLF, locale keys kept",
         "[Other]\nName=no\r\n[Desktop Entry]\r\nName[de]=Ja\r\nName=Yes\r\n[Desktop Action "
         "x]\nName=no\n",
         EntryKeys{{"Name[de]", "Ja"}, {"Name", "Yes"}}},
        {"a line without = and a trailing backslash", "[Desktop Entry]\nnoise\nName=a\\\n",
         EntryKeys{{"Name", "a\\"}}},
        {"the later duplicate wins", "[Desktop Entry]\nName=a\nName=b\n", EntryKeys{{"Name", "b"}}},
        {"no desktop entry group", "[Desktop Action]\nName=a\n", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::freedesktop::parseDesktopEntry(c.text), c.want) << c.what;
    }
}

TEST(DesktopEntries, LocalizedNameTakesTheMostSpecificKey) {
    const EntryKeys all{{"Name", "plain"},
                        {"Name[sr]", "sr"},
                        {"Name[sr@latin]", "sr@"},
                        {"Name[sr_RS]", "sr_RS"},
                        {"Name[sr_RS@latin]", "full"}};
    struct Case {
        std::string locale;
        EntryKeys keys;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"sr_RS.UTF-8@latin", all, "full"},
        {"sr_RS.UTF-8", all, "sr_RS"},
        {"sr_ME@latin", all, "sr@"},
        {"sr_ME.UTF-8", all, "sr"},
        {"sr", all, "sr"},
        {"de_DE.UTF-8", all, "plain"},
        {"C", {{"Name", "plain"}, {"Name[C]", "no"}}, "plain"},
        {"", all, "plain"},
        {"sr_RS@latin", {{"Name[sr_RS]", "sr_RS"}}, "sr_RS"},
        {"de", {{"Name[de]", "only localized"}}, "only localized"},
        {"de", {{"GenericName", "x"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::freedesktop::localizedValue(c.keys, "Name", c.locale), c.want)
            << c.locale;
    }
}

TEST(DesktopEntries, MessagesLocaleTakesTheFirstSetVariable) {
    const ScopedEnv all("LC_ALL", "");
    const ScopedEnv messages("LC_MESSAGES", "fr_FR.UTF-8");
    const ScopedEnv lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(platform::freedesktop::messagesLocale(), "fr_FR.UTF-8");
}

TEST_F(Folders, IdentifierLookupGoesFolderByFolderAndHonoursHidden) {
    const std::string top =
        write("home/applications/org.example.Top.desktop", "[Desktop Entry]\nName=Top\n");
    write("one/applications/org.example.Top.desktop", "[Desktop Entry]\nName=Lower\n");
    write("home/applications/gone.desktop", "[Desktop Entry]\nName=Gone\nHidden=true\n");
    write("two/applications/gone.desktop", "[Desktop Entry]\nName=Shadowed\n");
    write("one/applications/hidden.desktop", "[Desktop Entry]\nHidden=true\n");
    const std::string nested =
        write("two/applications/kde/tool.desktop", "[Desktop Entry]\nName=Tool\n");
    write("two/applications/nodesk.desktop", "no group here\n");
    write("two/secret.desktop", "[Desktop Entry]\nName=Outside\n");
    write("two/applications/plain.txt", "[Desktop Entry]\nName=Text\n");

    struct Case {
        std::string identifier;
        std::optional<std::string> wantPath;
    };
    const Case cases[] = {
        {"org.example.top", top}, {"ORG.EXAMPLE.TOP", top}, {"gone", std::nullopt},
        {"hidden", std::nullopt}, {"kde-tool", nested},     {"kde/tool", std::nullopt},
        {"tool", std::nullopt},   {"nodesk", std::nullopt}, {"../secret", std::nullopt},
        {"plain", std::nullopt},  {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto entry = platform::freedesktop::entryWithIdentifier(c.identifier);
        EXPECT_EQ(entry ? std::optional(entry->path) : std::nullopt, c.wantPath) << c.identifier;
    }

    std::vector<std::string> ids;
    for (const auto& entry : platform::freedesktop::installedEntries()) ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"org.example.Top.desktop", "kde-tool.desktop"}));
}

TEST_F(Folders, AnEntryReadByPathTakesItsIdFromItsFolder) {
    struct Case {
        std::string path;
        std::optional<std::string> wantId;
    };
    const Case cases[] = {
        {write("one/applications/a/b/c.desktop", "[Desktop Entry]\n"), "a-b-c.desktop"},
        {write("elsewhere/d.desktop", "[Desktop Entry]\n"), "d.desktop"},
        {write("one/applications/broken.desktop", "Name=x\n"), std::nullopt},
        {(root / "missing.desktop").string(), std::nullopt},
        {(root / "one/applications").string(), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto entry = platform::freedesktop::desktopEntryAtPath(c.path);
        EXPECT_EQ(entry ? std::optional(entry->id) : std::nullopt, c.wantId) << c.path;
    }
}

}  // namespace
