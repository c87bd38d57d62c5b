#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

TEST(ChildProcess, RunToEndReadsALargeStandardErrorBesideStandardOutput) {
    // Far more than a pipe holds: the child blocks on stderr until the parent reads it.
    const support::Run run =
        support::runToEnd({"/bin/sh", "-c", "head -c 1000000 /dev/zero >&2; echo out"}, "");
    EXPECT_EQ(run.out, "out\n");
    EXPECT_EQ(run.err.size(), 1000000u);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
}

// A child that writes to a pipe nobody reads is ended by SIGPIPE, unless it started with the
// signal ignored, when its write fails and it goes on.
TEST(ChildProcess, StartsTheChildWithSigpipeAtItsDefault) {
    support::ChildProcess cat{{"/bin/cat"}};
    ASSERT_TRUE(cat.started());
    cat.closeOutput();
    cat.writeLine("into a closed pipe");
    const int status = cat.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
}

TEST(ChildProcess, ReachesTheChildWhenTheParentRunsWithStandardStreamsClosed) {
    // The pipes then take the lowest numbers, the very ones the child's streams go to.
    for (const int closed : {0, 1, 2}) {
        const int saved = dup(closed);
        close(closed);
        std::optional<std::string> echoed;
        {
            support::ChildProcess cat{{"/bin/cat"}};
            echoed = cat.ask("through");
        }
        dup2(saved, closed);
        close(saved);
        EXPECT_EQ(echoed, "through") << "fd " << closed << " closed";
    }
}

}  // namespace
