// The trace an operator asks for: a line for each request and for what the platform did, in a
// file of its own; the protocol on stdout and stderr stays as it is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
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

// `events` as the helper under test traces them: the Windows build has no display to look for
// and says nothing of one.
std::vector<std::string> onThisPlatform(std::vector<std::string> events) {
#if defined(HELPER_FOR_WINDOWS)
    std::erase_if(events, [](const std::string& event) { return event.starts_with("x11 "); });
#endif
    return events;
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

TEST(TraceProcess, NamesEachRequestAndWhatIsTypedOnlyWhenAsked) {
    struct Case {
        const char* what;
        std::optional<std::string> showText;
        std::vector<std::string> events;
        bool byOption = false;  // --trace rather than the variable
    };
    const Case cases[] = {
        {"text hidden",
         std::nullopt,
         {"start version=0.1.0 protocol", "x11 events display: DISPLAY is not set",
          "request cmd=ping id=1 ms=N", "request cmd=type id=\"a b\" ms=N",
          "request cmd=key id=3 ms=N error=\"unknown key combination\"",
          "request cmd=nope id=0 ms=N error=\"unknown command\"", "exit status=0"}},
        {"text hidden unless the variable is 1",
         "yes",
         {"start version=0.1.0 protocol", "x11 events display: DISPLAY is not set",
          "request cmd=ping id=1 ms=N", "request cmd=type id=\"a b\" ms=N",
          "request cmd=key id=3 ms=N error=\"unknown key combination\"",
          "request cmd=nope id=0 ms=N error=\"unknown command\"", "exit status=0"}},
        {"text shown",
         "1",
         {"start version=0.1.0 protocol text shown", "x11 events display: DISPLAY is not set",
          "request cmd=ping id=1 ms=N", "request cmd=type id=\"a b\" ms=N text=\"hunter2\"",
          "request cmd=key id=3 ms=N error=\"unknown key combination\" keys=\"cmd+hunter2\"",
          "request cmd=nope id=0 ms=N error=\"unknown command\"", "exit status=0"}},
        {"asked for on the command line",
         std::nullopt,
         {"start version=0.1.0 protocol", "x11 events display: DISPLAY is not set",
          "request cmd=ping id=1 ms=N", "request cmd=type id=\"a b\" ms=N",
          "request cmd=key id=3 ms=N error=\"unknown key combination\"",
          "request cmd=nope id=0 ms=N error=\"unknown command\"", "exit status=0"},
         true},
    };
    for (const Case& c : cases) {
        support::ScratchFolder scratch;
        const std::string trace = (scratch / "trace").string();
        std::vector<std::string> argv = {HELPER_PATH};
        support::EnvironmentChanges environment = {{"DISPLAY", std::nullopt},
                                                   {"INPUT_HELPER_TRACE_TEXT", c.showText}};
        if (c.byOption) {
            argv.insert(argv.end(), {"--trace", trace});
        } else {
            environment["INPUT_HELPER_TRACE"] = trace;
        }
        const support::Run run = support::runToEnd(argv, requests, environment);
        EXPECT_EQ(run.out, replies) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.what;
        EXPECT_EQ(events(contents(scratch / "trace")), onThisPlatform(c.events)) << c.what;
    }
}

TEST(TraceProcess, AFileThatCannotBeOpenedLeavesTheProtocolAsItIs) {
    const support::Run run = support::runToEnd(
        {HELPER_PATH}, requests,
        {{"DISPLAY", std::nullopt}, {"INPUT_HELPER_TRACE", "/nonexistent/folder/trace"}});
    EXPECT_EQ(run.out, replies);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
}

TEST(TraceProcess, NamesALaunchThatFailed) {
#if defined(HELPER_FOR_WINDOWS)
    GTEST_SKIP() << "desktop entries are the Linux helper's; under Wine a broken Start-menu "
                    "shortcut is launched instead";
#endif
    support::ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "data" / "applications");
    std::ofstream(scratch / "data" / "applications" / "broken.desktop")
        << "[Desktop Entry]\nType=Application\nName=Broken\nExec=/nonexistent/broken %U\n";
    const support::Run run = support::runToEnd(
        {HELPER_PATH, "--trace", (scratch / "trace").string(), "open", "broken"}, "",
        {{"DISPLAY", std::nullopt},
         {"XDG_DATA_HOME", (scratch / "data").string()},
         {"XDG_DATA_DIRS", (scratch / "none").string()}});
    EXPECT_EQ(run.out,
              "{\"app\":{\"bundleId\":\"broken\",\"name\":\"Broken\"},\"id\":0,\"ok\":true}\n");
    const std::vector<std::string> want = {
        "start version=0.1.0 one-shot",
        "x11 events display: DISPLAY is not set",
        "x11 workspace display: DISPLAY is not set",
        "launch starting program=/nonexistent/broken",
        "launch failed app=" + (scratch / "data" / "applications" / "broken.desktop").string() +
            ": \"No such file or directory\"",
        "request cmd=open id=0 ms=N",
        "exit status=0",
    };
    EXPECT_EQ(events(contents(scratch / "trace")), want);
}

}  // namespace
