#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sstream>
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

TEST(ChildProcess, StartsTheChildWithSigpipeAtItsDefault) {
    const support::Run run = support::runToEnd({"/bin/cat", "/proc/self/status"}, "");
    std::istringstream status{run.out};
    std::string line;
    unsigned long long ignored = ~0ull;
    while (std::getline(status, line)) {
        if (line.rfind("SigIgn:", 0) == 0) ignored = std::stoull(line.substr(7), nullptr, 16);
    }
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << run.out;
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
