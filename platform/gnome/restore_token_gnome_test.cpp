#include "platform/gnome/restore_token_gnome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace platform::gnome {
namespace {

namespace fs = std::filesystem;

class RestoreToken : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/restore-token-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/state/input-helper/portal-restore-token";
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string folder_;
    std::string path_;
};

// Where the token lives follows the state folder's rules: an absolute XDG_STATE_HOME, else the
// home folder's .local/state.
TEST_F(RestoreToken, LivesInTheUsersStateFolder) {
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::optional<std::string> state =
        savedState ? std::optional(std::string(savedState)) : std::nullopt;
    const std::optional<std::string> home =
        savedHome ? std::optional(std::string(savedHome)) : std::nullopt;
    const struct {
        const char* state;
        const char* home;
        std::string path;
    } cases[] = {
        {"/s", "/h", "/s/input-helper/portal-restore-token"},
        {"relative", "/h", "/h/.local/state/input-helper/portal-restore-token"},
        {nullptr, "/h", "/h/.local/state/input-helper/portal-restore-token"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        if (c.state)
            setenv("XDG_STATE_HOME", c.state, 1);
        else
            unsetenv("XDG_STATE_HOME");
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(restoreTokenPath(), c.path) << (c.state ? c.state : "-");
    }
    if (state)
        setenv("XDG_STATE_HOME", state->c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    if (home)
        setenv("HOME", home->c_str(), 1);
    else
        unsetenv("HOME");
}

// Kept for the user alone, replaced whole by the next, gone once dropped.
TEST_F(RestoreToken, KeptForTheUserAloneAndReplacedWhole) {
    EXPECT_EQ(keptRestoreToken(path_), std::nullopt);
    ASSERT_TRUE(keepRestoreToken(path_, "3f2a-first"));
    EXPECT_EQ(keptRestoreToken(path_), "3f2a-first");
    struct stat status {};
    ASSERT_EQ(stat(path_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(fs::path(path_).parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0077, 0u);

    ASSERT_TRUE(keepRestoreToken(path_, "9c1d-second"));
    EXPECT_EQ(keptRestoreToken(path_), "9c1d-second");
    // No temporary file stays beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);

    dropRestoreToken(path_);
    EXPECT_EQ(keptRestoreToken(path_), std::nullopt);
}

// What is no token is neither kept nor read back as one.
TEST_F(RestoreToken, WhatIsNoTokenIsNotOne) {
    for (const std::string& text :
         {std::string(), std::string("two words"), std::string("tab\there"), std::string(300, 'a'),
          std::string("caf\xc3\xa9")}) {
        EXPECT_FALSE(keepRestoreToken(path_, text)) << text;
        fs::create_directories(fs::path(path_).parent_path());
        std::ofstream(path_) << text << "\n";
        EXPECT_EQ(keptRestoreToken(path_), std::nullopt) << text;
    }
    EXPECT_FALSE(keepRestoreToken("", "token"));
}

}  // namespace
}  // namespace platform::gnome
