#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/workspace.h"
#include "scoped_env.h"

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "input-helper-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(ContentsOfDirectory, ListsEveryEntryOneLevelDeepButDotAndDotDot) {
    const TempFolder folder;
    fs::create_directories(folder.path / "Safari.app" / "Contents");
    std::ofstream(folder.path / "gedit.desktop");
    std::ofstream(folder.path / ".hidden");
    std::ofstream(folder.path / "R\u00e9sum\u00e9.app");
    std::ofstream(folder.path / "\xff\xfe.desktop");  // not UTF-8: left out

    std::optional<std::vector<std::string>> names = platform::contentsOfDirectory(folder.path);
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());  // the listing's own order is the file system's
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "R\u00e9sum\u00e9.app", "Safari.app",
                                                "gedit.desktop"}));
}

TEST(ContentsOfDirectory, GivesNothingForAFolderThatCannotBeListed) {
    const TempFolder folder;
    std::ofstream(folder.path / "file");
    EXPECT_EQ(platform::contentsOfDirectory((folder.path / "missing").string()), std::nullopt);
    EXPECT_EQ(platform::contentsOfDirectory((folder.path / "file").string()), std::nullopt);
    EXPECT_EQ(platform::contentsOfDirectory(folder.path.string()),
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
