#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/workspace.h"
#include "scoped_env.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ContentsOfDirectory, ListsEveryEntryOneLevelDeepButDotAndDotDot) {
    const support::ScratchFolder folder;
    fs::create_directories(folder / "Safari.app" / "Contents");
    std::ofstream(folder / "gedit.desktop");
    std::ofstream(folder / ".hidden");
    std::ofstream(folder / "R\u00e9sum\u00e9.app");
    std::ofstream(folder / "\xff\xfe.desktop");  // not UTF-8: left out

    std::optional<std::vector<std::string>> names = platform::contentsOfDirectory(folder.path());
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());  // the listing's own order is the file system's
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "R\u00e9sum\u00e9.app", "Safari.app",
                                                "gedit.desktop"}));
}

TEST(ContentsOfDirectory, GivesNothingForAFolderThatCannotBeListed) {
    const support::ScratchFolder folder;
    std::ofstream(folder / "file");
    EXPECT_EQ(platform::contentsOfDirectory((folder / "missing").string()), std::nullopt);
    EXPECT_EQ(platform::contentsOfDirectory((folder / "file").string()), std::nullopt);
    EXPECT_EQ(platform::contentsOfDirectory(folder.path().string()),
              (std::vector<std::string>{"file"}));
}

TEST(HomeDirectoryForCurrentUser, IsHomeOrElseThePasswordEntry) {
    {
        const ScopedEnv home{"HOME", "/home/someone"};
        EXPECT_EQ(platform::homeDirectoryForCurrentUser().path, "/home/someone");
    }
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        const ScopedEnv home{"HOME", unset};
        EXPECT_EQ(platform::homeDirectoryForCurrentUser().path, entry->pw_dir);
    }
}

}  // namespace
