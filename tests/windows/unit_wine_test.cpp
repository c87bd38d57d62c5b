// The Windows build's own test programs (the rules on the recording fake, the text service's
// table) run under Wine, in the session's prefix.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "wine_session.h"

namespace windows_tests {

namespace {

TEST(WineUnitTests, PassUnderWine) {
    support::WineSession& session = support::wineSession();
    ASSERT_EQ(session.failure(), "");
    for (const char* program : {"tests/windows/unit_tests.exe", "tests/windows/text_tests.exe"}) {
        SCOPED_TRACE(program);
        const support::Run run =
            support::runToEnd(session.command(support::windowsBuild(program), {"--gtest_brief=1"}),
                              "", session.environment());
        ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.out;
        EXPECT_NE(run.out.find("[  PASSED  ]"), std::string::npos) << run.out;
    }
}

}  // namespace

}  // namespace windows_tests
