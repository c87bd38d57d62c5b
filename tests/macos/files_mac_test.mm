#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/workspace.h"
#include "scratch_folder_mac.h"

namespace {

TEST(MacFiles, AFolderIsListedOneLevelDeep) {
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    scratch.makeFolder("Zeta.app/Contents");
    std::ofstream{scratch.path + "/notes.txt"} << "not an application";

    std::optional<std::vector<std::string>> names = platform::contentsOfDirectory(scratch.path);
    ASSERT_TRUE(names.has_value());
    std::sort(names->begin(), names->end());  // the listing's own order is the system's
    EXPECT_EQ(*names, (std::vector<std::string>{"Zeta.app", "notes.txt"}));

    EXPECT_EQ(platform::contentsOfDirectory(scratch.path + "/missing"), std::nullopt);
    EXPECT_EQ(platform::contentsOfDirectory(scratch.path + "/notes.txt"), std::nullopt);
}

TEST(MacFiles, UrlsKeepTheirPathAndNameTheBundleWithoutItsExtension) {
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path.empty());
    const std::string folder = scratch.makeFolder("Text Edit.app");

    // A folder's URL ends in "/"; its path does not.
    EXPECT_EQ(platform::fileUrlWithPath(folder).path, folder);
    EXPECT_EQ(platform::fileUrlWithPath("/Applications/Nowhere.app").path,
              "/Applications/Nowhere.app");

    struct Case {
        std::string path;
        std::string want;
    };
    const Case cases[] = {
        {folder, "Text Edit"},
        {"/Applications/Safari.app", "Safari"},
        {"/Applications/Archive.tar.gz", "Archive.tar"},
        {"/Applications/NoExtension", "NoExtension"},
        {"/Applications/Caf\u00e9.app", "Caf\u00e9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::lastPathComponentWithoutExtension(platform::Url{c.path}), c.want)
            << c.path;
    }
}

TEST(MacFiles, ApplicationsAreSoughtInTheFiveFoldersInOrder) {
    const std::string home = platform::homeDirectoryForCurrentUser().path;
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home.front(), '/');
    EXPECT_EQ(platform::applicationFolders(),
              (std::vector<std::string>{"/Applications", "/System/Applications",
                                        "/System/Applications/Utilities", "/Applications/Utilities",
                                        home + "/Applications"}));
    EXPECT_EQ(platform::applicationBundleEnding(), ".app");
}

}  // namespace
