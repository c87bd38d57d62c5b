// The Windows build's own test programs (each folder's unit tests: the rules on the recording
// fake, the text service's table, the launch wait) run under Wine, in the session's prefix.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

#include "wine_session.h"

namespace windows_tests {

namespace {

// Every test program the folders of the Windows build registered, known by its name.
std::vector<std::filesystem::path> windowsTestPrograms() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(support::windowsBuild(""))) {
        if (entry.is_regular_file() && entry.path().filename().string().ends_with("_tests.exe"))
            found.push_back(entry.path());
    }
    return found;
}

TEST(WineUnitTests, PassUnderWine) {
    support::WineSession& session = support::wineSession();
    ASSERT_EQ(session.failure(), "");
    const std::vector<std::filesystem::path> programs = windowsTestPrograms();
    // access, apps and its launch wait, input, platform, program, protocol, text.
    EXPECT_GE(programs.size(), 8u);
    for (const std::filesystem::path& program : programs) {
        SCOPED_TRACE(program.string());
        const support::Run run = support::runToEnd(session.command(program, {"--gtest_brief=1"}),
                                                   "", session.environment());
        ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
        EXPECT_NE(run.out.find("[  PASSED  ]"), std::string::npos) << run.out;
    }
}

}  // namespace

}  // namespace windows_tests
