/*
 * Starts real programs through startDetached and checks what they inherit and which error comes
 * back. startAndWait turns the asynchronous completion into a return value, and waitForFile
 * collects what a program reports about itself, since it is no child that could be waited for.
 * Both tests end by asking waitpid for children, so a child left by any other code in this process
 * would fail them too.
 */
#include "platform/freedesktop/launch.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct Started {
    std::optional<std::string> error;
    std::thread::id thread;
};

// The completion writes to a promise on this stack frame, and get() holds the frame until the
// value is there. It also notes the thread it ran on, which the tests compare with their own.
Started startAndWait(std::vector<std::string> arguments, std::string folder = {}) {
    std::promise<Started> done;
    platform::freedesktop::startDetached(
        std::move(arguments), std::move(folder), [&done](std::optional<std::string> error) {
            done.set_value({std::move(error), std::this_thread::get_id()});
        });
    return done.get_future().get();
}

// The started program runs on its own; its output file is complete once it has been renamed into
// place.
std::string waitForFile(const fs::path& path) {
    // Gives up after 1000 waits of 10 ms, about ten seconds. A file that did not appear then reads
    // as empty text, so the caller's comparisons fail instead of hanging.
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Launch : public ::testing::Test {
protected:
    // Members are initialised in this order, and dir is taken from scratch, so scratch must stay
    // first.
    const support::ScratchFolder scratch;
    const fs::path dir = scratch.path();
};

TEST_F(Launch, StartsDetachedWithNothingOfTheHelpers) {
    // A descriptor the program must not inherit, as the helper's own pipes would be.
    int leak[2];
    // Plain pipe() sets no close-on-exec flag, so these descriptors would survive an exec unless
    // the launch deals with them.
    ASSERT_EQ(pipe(leak), 0);
    // Both ends of a pipe have the same link text, so one search of the report covers both.
    const std::string leaked = fs::read_symlink("/proc/self/fd/" + std::to_string(leak[0]));
    const fs::path tmp = dir / "tmp", out = dir / "out";
    // Reports its standard descriptors, working folder, session and every descriptor it holds.
    const std::string script =
        "s0=$(readlink /proc/$$/fd/0); s1=$(readlink /proc/$$/fd/1); s2=$(readlink /proc/$$/fd/2);"
        "{ echo $s0 $s1 $s2; pwd; cut -d' ' -f6 /proc/$$/stat;"
        "  for fd in /proc/$$/fd/*; do readlink $fd; done; } > " +
        tmp.string() +
        ";"
        "echo to-stdout; echo to-stderr >&2; mv " +
        tmp.string() + " " + out.string();
    // The script reads its three standard descriptors before the braces, whose redirection would
    // show the report file as descriptor 1.
    const Started started = startAndWait({"sh", "-c", script}, dir.string());
    // The pipe may close only now: closed before the start, it could not show up in the program
    // and the check would prove nothing.
    close(leak[0]);
    close(leak[1]);

    EXPECT_EQ(started.error, std::nullopt);
    EXPECT_NE(started.thread, std::this_thread::get_id());
    std::istringstream report(waitForFile(out));
    std::string line;
    std::getline(report, line);
    EXPECT_EQ(line, "/dev/null /dev/null /dev/null");
    std::getline(report, line);
    EXPECT_EQ(line, dir.string());
    std::getline(report, line);
    // Field 6 of the stat file is the session id; cutting at blanks works because the command
    // name, "sh", has none.
    EXPECT_NE(line, std::to_string(getsid(0))) << "the session";
    EXPECT_EQ(report.str().find(leaked), std::string::npos) << report.str();
    // Nothing of it is left for this process to reap.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    // ECHILD means no child at all; a child still running would have made waitpid return 0.
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(Launch, TheStartsErrorReachesTheCompletion) {
    const fs::path plain = dir / "not-executable";
    std::ofstream(plain) << "#!/bin/sh\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string folder;
        std::optional<std::string> error;
    };
    // The same "No such file" text comes from three places: a PATH search that finds nothing, a
    // missing full path, and a chdir that fails before "true" is tried.
    const Case cases[] = {
        {{"no-such-program-anywhere"}, {}, "No such file or directory"},
        {{(dir / "missing").string()}, {}, "No such file or directory"},
        {{plain.string()}, {}, "Permission denied"},
        {{"true"}, (dir / "no-folder").string(), "No such file or directory"},
        {{"true"}, dir.string(), std::nullopt},
        {{}, {}, "nothing to start"},
    };
    for (const Case& c : cases) {
        const Started started = startAndWait(c.arguments, c.folder);
        EXPECT_EQ(started.error, c.error) << ::testing::PrintToString(c.arguments);
        EXPECT_NE(started.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
