#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "desktop.h"
#include "reply_schema.h"
#include "scratch_folder.h"
#include "wait_until.h"

namespace {

bool exitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Every reply the helper writes is one that the protocol's schema allows.
support::Run runHelper(const std::string& input) {
    support::Run run = support::runToEnd({HELPER_PATH}, input, support::awayFromTheDesktop());
    EXPECT_EQ(support::outsideSchema(run.out), "");
    return run;
}

TEST(Process, FramingAndOrder) {
    struct Case {
        const char* what;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"one request", "{\"id\":7,\"cmd\":\"ping\"}\n", "{\"id\":7,\"ok\":true,\"version\":1}\n"},
        {"no input at all", "", ""},
        {"CRLF", "{\"id\":1,\"cmd\":\"ping\"}\r\n", "{\"id\":1,\"ok\":true,\"version\":1}\n"},
        {"last line without a line feed",
         "{\"id\":1,\"cmd\":\"ping\"}\n{\"id\":2,\"cmd\":\"ping\"}",
         "{\"id\":1,\"ok\":true,\"version\":1}\n{\"id\":2,\"ok\":true,\"version\":1}\n"},
    };
    for (const Case& c : cases) {
        const support::Run run = runHelper(c.input);
        EXPECT_EQ(run.out, c.output) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_TRUE(exitedCleanly(run.status)) << c.what;
    }
}

TEST(Process, PipelinedRequestsAreAnsweredInOrderAndDroppedLinesSilently) {
    if (!support::mayPostInput()) GTEST_SKIP() << support::postsInputOnThisDesktop;
    const support::Run run = runHelper(
        "{\"id\":1,\"cmd\":\"click\"}\n\n  \nnot json\n[{\"id\":9,\"cmd\":\"ping\"}]\n"
        "{\"id\":2,\"cmd\":\"nope\"}\n{\"id\":3,\"cmd\":\"type\",\"text\":\"line\\nfeed\"}\n"
        "{\"id\":\"a\\nb\",\"cmd\":\"ping\"}\n");
    EXPECT_EQ(run.out,
              "{\"id\":1,\"ok\":true}\n{\"error\":\"unknown command\",\"id\":2,\"ok\":false}\n"
              "{\"id\":3,\"ok\":true}\n{\"id\":\"a\\nb\",\"ok\":true,\"version\":1}\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(exitedCleanly(run.status));
}

TEST(Process, HostileLinesAreSurvivedAndTheNextLineIsAnswered) {
    const std::string next = "{\"id\":2,\"cmd\":\"ping\"}\n";
    const std::string answered = "{\"id\":2,\"ok\":true,\"version\":1}\n";
    const std::string megabytes(8 << 20, 'x');
    struct Case {
        const char* what;
        std::string line;
        std::string reply;
    };
    const Case cases[] = {
        {"invalid UTF-8", "{\"id\":1,\"cmd\":\"ping\",\"t\":\"\xc3(\"}\n", ""},
        {"a million levels of nesting as the id",
         "{\"cmd\":\"ping\",\"id\":" + std::string(1'000'000, '[') + std::string(1'000'000, ']') +
             "}\n",
         "{\"id\":" + std::string(1'000'000, '[') + std::string(1'000'000, ']') +
             ",\"ok\":true,\"version\":1}\n"},
        {"a million unclosed levels", std::string(1'000'000, '[') + "\n", ""},
        {"megabytes of text", "{\"id\":1,\"cmd\":\"ping\",\"pad\":\"" + megabytes + "\"}\n",
         "{\"id\":1,\"ok\":true,\"version\":1}\n"},
        {"a megabytes-long id", "{\"cmd\":\"ping\",\"id\":\"" + megabytes + "\"}\n",
         "{\"id\":\"" + megabytes + "\",\"ok\":true,\"version\":1}\n"},
        {"megabytes of garbage", megabytes + "\n", ""},
    };
    for (const Case& c : cases) {
        const support::Run run = runHelper(c.line + next);
        EXPECT_TRUE(run.out == c.reply + answered) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_TRUE(exitedCleanly(run.status)) << c.what;
    }
}

TEST(Process, EndsQuietlyWhenTheParentClosesItsEnd) {
    std::string requests;
    for (int i = 0; i < 1000; ++i) requests += "{\"id\":1,\"cmd\":\"ping\"}\n";
    // Not killed by SIGPIPE mid-reply, and not left spinning: the call returns.
    support::ChildProcess helper{{HELPER_PATH}, support::awayFromTheDesktop()};
    helper.closeOutput();
    // All of it before the input closes, so that the helper has replies to write; the lines fit
    // in the pipe.
    helper.write(requests);
    EXPECT_TRUE(exitedCleanly(helper.finish()));
}

// An installed application whose launch fails is a failed "open" that still names it; nothing
// of a refused entry runs. Without a display the workspace has no running applications, so each
// name goes to the installed entries.
TEST(Process, AnOpenWhoseLaunchFailsSaysSoAndNamesTheApplication) {
#if defined(__APPLE__) || defined(HELPER_FOR_WINDOWS)
    GTEST_SKIP() << "applications are desktop entries on Linux alone; macOS launches bundles, "
                    "Windows Start-menu shortcuts (tried under Wine by the Wine tests)";
#endif
    support::ScratchFolder scratch;
    const std::filesystem::path folder = scratch / "data" / "applications";
    std::filesystem::create_directories(folder);
    const std::string ran = (scratch / "ran").string();
    struct Case {
        const char* id;
        std::string exec;
        bool launches;
    };
    const Case cases[] = {
        {"missing", "/nonexistent/program --flag", false},
        {"unclosed", "/bin/true \"open", false},
        {"unknown-code", "/bin/true %z", false},
        {"empty", "", false},
        {"quoted-code", "/bin/sh -c \"touch " + ran + "; echo %c\"", false},
        {"runs", "/bin/true %U", true},
    };
    std::string requests;
    std::string replies;
    const std::string failed = R"("error":"the application could not be launched",)";
    for (const Case& c : cases) {
        std::ofstream(folder / (std::string(c.id) + ".desktop"))
            << "[Desktop Entry]\nType=Application\nName=N " << c.id << "\nExec=" << c.exec << "\n";
        requests += std::string(R"({"id":1,"cmd":"open","name":")") + c.id + "\"}\n";
        replies += R"({"app":{"bundleId":")" + std::string(c.id) + R"(","name":"N )" + c.id +
                   "\"}," + (c.launches ? "" : failed) + R"("id":1,"ok":)" +
                   (c.launches ? "true" : "false") + "}\n";
    }
    // Past the size of any desktop entry: there is no record to give, only the failure.
    std::ofstream(folder / "large.desktop")
        << "[Desktop Entry]\nType=Application\nName=Large\nExec=/bin/true\n"
        << "X-Padding=" << std::string(2 << 20, 'x') << "\n";
    requests += R"({"id":1,"cmd":"open","name":"large"})"
                "\n";
    replies += "{\"app\":{}," + failed + R"("id":1,"ok":false})" + "\n";

    support::EnvironmentChanges environment = support::awayFromTheDesktop();
    environment["XDG_DATA_HOME"] = (scratch / "data").string();
    environment["XDG_DATA_DIRS"] = (scratch / "none").string();
    const support::Run run = support::runToEnd({HELPER_PATH}, requests, environment);
    EXPECT_EQ(run.out, replies);
    EXPECT_EQ(support::outsideSchema(run.out), "");
    EXPECT_TRUE(exitedCleanly(run.status));
    EXPECT_FALSE(std::filesystem::exists(ran));
}

std::vector<std::string> traceEvents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
        // "time pid event": the event alone, without the request's duration.
        const std::size_t second = line.find(' ', line.find(' ') + 1);
        std::string event = line.substr(second + 1);
        if (const std::size_t ms = event.find(" ms="); ms != std::string::npos) {
            event.erase(ms, event.find(' ', ms + 1) - ms);
        }
        events.push_back(event);
    }
    return events;
}

// A parent that has gone cannot receive what a long command did, nor want the rest of it: the
// command stops between two of its chunks, clicks or steps, and the helper ends, performing
// nothing after it, while its input is still open.
TEST(Process, StopsALongCommandOnceTheReaderOfItsRepliesHasGone) {
    if (!support::mayPostInput()) GTEST_SKIP() << support::postsInputOnThisDesktop;
#if defined(HELPER_FOR_WINDOWS)
    GTEST_SKIP() << "the writing end of a Windows pipe cannot tell that its reader has gone "
                    "without writing";
#endif
    struct Case {
        const char* cmd;
        std::string request;
        const char* error;  // as the trace gives the reply's
    };
    const Case cases[] = {
        // Some 15 s of typing in chunks of 16 units; a text cut short was not typed.
        {"type", R"({"id":2,"cmd":"type","text":")" + std::string(30'000, 'x') + "\"}",
         R"( error="text could not be typed")"},
        {"click", R"({"id":2,"cmd":"click","x":5,"y":5,"count":3})", ""},
        {"drag", R"({"id":2,"cmd":"drag","x":5,"y":5,"x2":300,"y2":200})", ""},
    };
    for (const Case& c : cases) {
        support::ScratchFolder scratch;
        support::ChildProcess helper{{HELPER_PATH, "--trace", (scratch / "trace").string()},
                                     support::awayFromTheDesktop()};
        ASSERT_EQ(helper.ask(R"({"id":1,"cmd":"ping"})"), R"({"id":1,"ok":true,"version":1})");
        // Gone before the command starts, so that even the shortest one meets its first check.
        helper.closeOutput();
        helper.write(c.request + "\n" + R"({"id":3,"cmd":"ping"})" + "\n");
        EXPECT_TRUE(support::waitUntil([&] { return helper.exited(); }, std::chrono::seconds(60)))
            << c.cmd;
        EXPECT_TRUE(exitedCleanly(helper.finish())) << c.cmd;
        const std::vector<std::string> want = {
            "start version=0.1.0 protocol",
#if !defined(__APPLE__) && !defined(HELPER_FOR_WINDOWS)
            "x11 events display: DISPLAY is not set",  // macOS's desktop is always there
#endif
            "request cmd=ping id=1",
            "input stopped: the reader of the replies has gone",
            std::string("request cmd=") + c.cmd + " id=2" + c.error,
            "exit status=0",
        };
        EXPECT_EQ(traceEvents(scratch / "trace"), want) << c.cmd;
    }
}

// Closing the helper's input is how a parent says it has nothing more to ask: what it asked for
// before is all performed and answered.
TEST(Process, AParentThatOnlyClosedItsRequestsIsAnsweredInFull) {
    if (!support::mayPostInput()) GTEST_SKIP() << support::postsInputOnThisDesktop;
    support::ScratchFolder scratch;
    const support::Run run = support::runToEnd(
        {HELPER_PATH, "--trace", (scratch / "trace").string()},
        R"({"id":1,"cmd":"type","text":")" + std::string(100, 'x') + "\"}\n" +
            R"({"id":2,"cmd":"click","count":3})" + "\n" + R"({"id":3,"cmd":"drag","x2":50})" +
            "\n" + R"({"id":4,"cmd":"ping"})" + "\n",
        support::awayFromTheDesktop());
    EXPECT_EQ(run.out,
              "{\"id\":1,\"ok\":true}\n{\"id\":2,\"ok\":true}\n{\"id\":3,\"ok\":true}\n"
              "{\"id\":4,\"ok\":true,\"version\":1}\n");
    EXPECT_TRUE(exitedCleanly(run.status));
    const std::vector<std::string> trace = traceEvents(scratch / "trace");
    EXPECT_EQ(
        std::count(trace.begin(), trace.end(), "input stopped: the reader of the replies has gone"),
        0);
}

// Resident memory of a live process, in bytes, as ps tells it in KiB on Linux and macOS alike.
long residentBytes(pid_t pid) {
    const support::Run run =
        support::runToEnd({"/bin/ps", "-o", "rss=", "-p", std::to_string(pid)}, "");
    try {
        return std::stol(run.out) * 1024;
    } catch (const std::exception&) {
        return -1;
    }
}

TEST(Process, GivesBackTheMemoryOfALargeLine) {
#if defined(HELPER_SANITIZED)
    GTEST_SKIP() << "the sanitizers' allocator keeps freed memory by design";
#endif
    const std::string ping = R"({"id":1,"cmd":"ping"})";
    const std::string pong = R"({"id":1,"ok":true,"version":1})";
    struct Case {
        const char* what;
        std::string line;
        bool answered;
    };
    const Case cases[] = {
        {"a 16 MiB id", R"({"cmd":"ping","id":")" + std::string(16 << 20, 'x') + "\"}", true},
        {"two million levels of nesting",
         R"({"cmd":"ping","id":)" + std::string(2'000'000, '[') + std::string(2'000'000, ']') + "}",
         true},
        {"32 MB of spaces", std::string(32'000'000, ' '), false},
    };
    support::ChildProcess helper{{HELPER_PATH}, support::awayFromTheDesktop()};
    ASSERT_EQ(helper.ask(ping), pong);
    const long idle = residentBytes(helper.pid());
    ASSERT_GT(idle, 0);
    for (const Case& c : cases) {
        std::thread writer([&] { helper.write(c.line + "\n" + ping + "\n"); });
        if (c.answered) {
            EXPECT_TRUE(helper.readLine()) << c.what;
        }
        EXPECT_EQ(helper.readLine(), pong) << c.what;
        writer.join();
        // Within a few MiB of the idle figure, with nothing left to happen in between.
        EXPECT_LT(residentBytes(helper.pid()), idle + (4 << 20)) << c.what;
    }
    EXPECT_TRUE(exitedCleanly(helper.finish()));
}

}  // namespace
