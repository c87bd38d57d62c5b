// The process tests of the Linux build (framing, hostile lines, the one-shot command line, the
// trace) once more, against the Windows helper under Wine: they start a script that runs
// input-helper.exe in the session's prefix, on its display, and hold it to the same bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "wine_session.h"

namespace windows_tests {

namespace {

TEST(WineProcessTests, PassAgainstTheWindowsHelper) {
    support::WineSession& session = support::wineSession();
    ASSERT_EQ(session.failure(), "");
    support::EnvironmentChanges environment = session.environment();
    environment["WINE_TESTS_DISPLAY"] = environment.at("DISPLAY");
    const support::Run run =
        support::runToEnd({WINE_PROCESS_TESTS, "--gtest_brief=1"}, "", environment);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
    EXPECT_NE(run.out.find("[  PASSED  ]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
}

}  // namespace

}  // namespace windows_tests
