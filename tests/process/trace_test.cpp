// The trace an operator asks for: a line for each request and for what the platform did, in a
// file of its own; the protocol on stdout and stderr stays as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "desktop.h"
#include "scratch_folder.h"

namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each line is the time and the process id, then the event; the events are compared whole.
std::vector<std::string> events(const std::string& trace) {
    static const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \d+ )");
    static const std::regex duration(R"( ms=\d+\.\d)");
    std::vector<std::string> result;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, stamp) || match.position(0) != 0) {
            result.push_back("unstamped: " + line);
            continue;
        }
        result.push_back(std::regex_replace(match.suffix().str(), duration, " ms=N"));
    }
    return result;
}

// What the platform traces when the helper starts with no display: on Linux, that the X11 server
// has none; nothing on macOS, whose desktop is always there, nor from the Windows build.
#if defined(__APPLE__) || defined(HELPER_FOR_WINDOWS)
const std::vector<std::string> noDisplay = {};
#else
const std::vector<std::string> noDisplay = {"x11 events display: DISPLAY is not set"};
#endif

// The lines of a run with no display: the start line, the display's, then the rest.
std::vector<std::string> expected(const std::string& start, const std::vector<std::string>& rest) {
    std::vector<std::string> lines = {start};
    lines.insert(lines.end(), noDisplay.begin(), noDisplay.end());
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

support::EnvironmentChanges withoutDisplays(support::EnvironmentChanges changes) {
    changes.merge(support::awayFromTheDesktop());
    return changes;
}

const std::string requests =
    "{\"id\":1,\"cmd\":\"ping\"}\n"
    "{\"id\":\"a b\",\"cmd\":\"type\",\"text\":\"hunter2\"}\n"
    "{\"id\":3,\"cmd\":\"key\",\"keys\":\"cmd+hunter2\"}\n"
    "{\"cmd\":\"nope\"}\n";
const std::string replies =
    "{\"id\":1,\"ok\":true,\"version\":1}\n"
    "{\"id\":\"a b\",\"ok\":true}\n"
    "{\"error\":\"unknown key combination\",\"id\":3,\"ok\":false}\n"
    "{\"error\":\"unknown command\",\"id\":0,\"ok\":false}\n";

// The requests type "hunter2".
TEST(TraceProcess, NamesEachRequestAndWhatIsTypedOnlyWhenAsked) {
    if (!support::mayPostInput()) GTEST_SKIP() << support::postsInputOnThisDesktop;
    const std::vector<std::string> hidden = {
        "request cmd=ping id=1 ms=N", "request cmd=type id=\"a b\" ms=N",
        "request cmd=key id=3 ms=N error=\"unknown key combination\"",
        "request cmd=nope id=0 ms=N error=\"unknown command\"", "exit status=0"};
    struct Case {
        const char* what;
        std::optional<std::string> showText;
        std::vector<std::string> events;
        bool byOption = false;  // --trace rather than the variable
    };
    const Case cases[] = {
        {"text hidden", std::nullopt, expected("start version=0.1.0 protocol", hidden)},
        {"text hidden unless the variable is 1", "yes",
         expected("start version=0.1.0 protocol", hidden)},
        {"text shown", "1",
         expected(
             "start version=0.1.0 protocol text shown",
             {"request cmd=ping id=1 ms=N", "request cmd=type id=\"a b\" ms=N text=\"hunter2\"",
              "request cmd=key id=3 ms=N error=\"unknown key combination\" keys=\"cmd+hunter2\"",
              "request cmd=nope id=0 ms=N error=\"unknown command\"", "exit status=0"})},
        {"asked for on the command line", std::nullopt,
         expected("start version=0.1.0 protocol", hidden), true},
    };
    for (const Case& c : cases) {
        support::ScratchFolder scratch;
        const std::string trace = (scratch / "trace").string();
        std::vector<std::string> argv = {HELPER_PATH};
        support::EnvironmentChanges environment =
            withoutDisplays({{"INPUT_HELPER_TRACE_TEXT", c.showText}});
        if (c.byOption) {
            argv.insert(argv.end(), {"--trace", trace});
        } else {
            environment["INPUT_HELPER_TRACE"] = trace;
        }
        const support::Run run = support::runToEnd(argv, requests, environment);
        EXPECT_EQ(run.out, replies) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.what;
        EXPECT_EQ(events(contents(scratch / "trace")), c.events) << c.what;
    }
}

TEST(TraceProcess, AFileThatCannotBeOpenedLeavesTheProtocolAsItIs) {
    if (!support::mayPostInput()) GTEST_SKIP() << support::postsInputOnThisDesktop;
    const support::Run run =
        support::runToEnd({HELPER_PATH}, requests,
                          withoutDisplays({{"INPUT_HELPER_TRACE", "/nonexistent/folder/trace"}}));
    EXPECT_EQ(run.out, replies);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
}

// What stands at the trace's path may have been put there by someone else: a link into a file
// the helper's user may write, a FIFO, a file of theirs. The variable's trace is then left off
// and the requests answered; --trace is a usage error. Nothing is written through the path.
TEST(TraceProcess, RefusesAPathSomeoneElseCouldHavePlanted) {
#if defined(HELPER_FOR_WINDOWS)
    GTEST_SKIP() << "Wine shows the Windows build a Unix link as the file it leads to, and has no "
                    "file owners to compare";
#endif
    support::ScratchFolder scratch;
    const std::filesystem::path target = scratch / "protected";
    const std::filesystem::path elsewhere = scratch / "elsewhere";
    std::ofstream(target) << "kept\n";
    std::filesystem::create_symlink(target, scratch / "link");
    std::filesystem::create_symlink(elsewhere, scratch / "dangling");
    mkfifo((scratch / "fifo").c_str(), 0600);
    std::ofstream(scratch / "theirs") << "theirs\n";
    const bool root = geteuid() == 0;
    if (root) chown((scratch / "theirs").c_str(), 65534, 65534);
    chmod((scratch / "theirs").c_str(), 0666);
    struct Case {
        const char* what;
        std::filesystem::path path;
        int error;
    };
    std::vector<Case> cases = {
        {"a symbolic link to a file", scratch / "link", ELOOP},
        {"a dangling symbolic link", scratch / "dangling", ELOOP},
        {"a FIFO", scratch / "fifo", EINVAL},
    };
    if (root) cases.push_back({"another user's file", scratch / "theirs", EPERM});
    for (const Case& c : cases) {
        for (const bool byOption : {false, true}) {
            const std::string what = std::string(c.what) + (byOption ? ", --trace" : ", variable");
            std::vector<std::string> argv = {HELPER_PATH};
            support::EnvironmentChanges environment = support::awayFromTheDesktop();
            if (byOption) {
                argv.insert(argv.end(), {"--trace", c.path.string()});
            } else {
                environment["INPUT_HELPER_TRACE"] = c.path.string();
            }
            support::ChildProcess helper{argv, environment, support::ChildProcess::Errors::kept};
            const std::optional<std::string> reply =
                helper.ask("{\"id\":1,\"cmd\":\"ping\"}", 10000);
            // A helper held in the FIFO's open is let go, so that the test can end.
            const int reader = open(c.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            const int status = helper.finish();
            if (reader >= 0) close(reader);
            if (byOption) {
                EXPECT_EQ(reply, std::nullopt) << what;
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << what;
                EXPECT_EQ(helper.errors(), "input-helper: cannot open the trace file \"" +
                                               c.path.string() + "\": " + std::strerror(c.error) +
                                               "\n")
                    << what;
            } else {
                EXPECT_EQ(reply, "{\"id\":1,\"ok\":true,\"version\":1}") << what;
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what;
                EXPECT_EQ(helper.errors(), "") << what;
            }
        }
    }
    EXPECT_EQ(contents(target), "kept\n");
    EXPECT_EQ(contents(scratch / "theirs"), "theirs\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(elsewhere)));
}

// A launch fails where the program cannot be run, and before anything runs where the entry's
// command line is malformed: each says why in its trace line.
TEST(TraceProcess, NamesALaunchThatFailed) {
#if defined(__APPLE__) || defined(HELPER_FOR_WINDOWS)
    GTEST_SKIP() << "applications are desktop entries on Linux alone; macOS launches bundles, "
                    "Windows Start-menu shortcuts (tried under Wine by the Wine tests)";
#endif
    struct Case {
        const char* exec;
        std::optional<std::string> program;  // what a launch was started with, if one was
        const char* why;
    };
    const Case cases[] = {
        {"/nonexistent/broken %U", "/nonexistent/broken", "No such file or directory"},
        {"/bin/sh -c \"echo %c\"", std::nullopt, "field code inside a quoted argument"},
        {"/bin/true \"open", std::nullopt, "unclosed quote in the command line"},
        {"/bin/true %z", std::nullopt, "unknown field code in the command line"},
    };
    for (const Case& c : cases) {
        support::ScratchFolder scratch;
        const std::filesystem::path entry = scratch / "data" / "applications" / "broken.desktop";
        std::filesystem::create_directories(entry.parent_path());
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Broken\nExec=" << c.exec
                             << "\n";
        const support::Run run = support::runToEnd(
            {HELPER_PATH, "--trace", (scratch / "trace").string(), "open", "broken"}, "",
            withoutDisplays({{"XDG_DATA_HOME", (scratch / "data").string()},
                             {"XDG_DATA_DIRS", (scratch / "none").string()}}));
        EXPECT_EQ(run.out,
                  "{\"app\":{\"bundleId\":\"broken\",\"name\":\"Broken\"},\"error\":\"the "
                  "application could not be launched\",\"id\":0,\"ok\":false}\n")
            << c.exec;
        std::vector<std::string> want = {
            "start version=0.1.0 one-shot",
            "x11 events display: DISPLAY is not set",
            "x11 workspace display: DISPLAY is not set",
        };
        if (c.program) want.push_back("launch starting program=" + *c.program);
        want.push_back("launch failed app=" + entry.string() + ": \"" + c.why + "\"");
        want.push_back(
            "request cmd=open id=0 ms=N error=\"the application could not be launched\"");
        want.push_back("exit status=1");
        EXPECT_EQ(events(contents(scratch / "trace")), want) << c.exec;
    }
}

}  // namespace
