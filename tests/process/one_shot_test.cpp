// The helper run with a command on its command line: one request, one reply, an exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "reply_schema.h"

namespace {

// No display: the events go nowhere, whatever the machine running the tests has.
const support::EnvironmentChanges noDisplay = {{"DISPLAY", std::nullopt}};

int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

support::Run runWith(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), HELPER_PATH);
    return support::runToEnd(arguments, "", noDisplay);
}

TEST(OneShot, WritesTheReplyAndExitsByItsOutcome) {
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {{"ping"}, "{\"id\":0,\"ok\":true,\"version\":1}\n", 0},
        {{"click", "100", "200", "--count", "2", "--right"}, "{\"id\":0,\"ok\":true}\n", 0},
        {{"scroll", "0", "0", "0", "-3"}, "{\"id\":0,\"ok\":true}\n", 0},
        {{"type", "--", "--not an option"}, "{\"id\":0,\"ok\":true}\n", 0},
        {{"resolve", "no such application"},
         "{\"app\":{},\"found\":false,\"id\":0,\"ok\":true}\n",
         0},
        {{"key", "cmd+nonsense"},
         "{\"error\":\"unknown key combination\",\"id\":0,\"ok\":false}\n",
         1},
        {{"open", "no such application"},
         "{\"error\":\"no app with that name is installed\",\"id\":0,\"ok\":false}\n",
         1},
        {{"--pretty", "ping"}, "{\n  \"id\": 0,\n  \"ok\": true,\n  \"version\": 1\n}\n", 0},
        {{"--version"}, "input-helper 0.1.0, protocol 1\n", 0},
    };
    for (const Case& c : cases) {
        const support::Run run = runWith(c.arguments);
        const std::string what = testing::PrintToString(c.arguments);
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, "") << what;
        EXPECT_EQ(exitStatus(run.status), c.status) << what;
        if (c.arguments.front() != "--version" && c.arguments.front() != "--pretty") {
            EXPECT_EQ(support::outsideSchema(run.out), "") << what;
        }
    }
    const support::Run help = runWith({"--help"});
    EXPECT_TRUE(help.out.starts_with("usage: input-helper ")) << help.out;
    EXPECT_EQ(exitStatus(help.status), 0);
}

TEST(OneShot, AWrongCommandLineIsOneLineOnStandardErrorAndStatusTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {{"frob"}, "input-helper: unknown command \"frob\"\n"},
        {{"click", "100"},
         "input-helper: usage: input-helper click X Y [--count 1|2|3] [--right | --middle | "
         "--button left|right|middle] [--modifiers MODS]\n"},
        {{"move", "1", "two"}, "input-helper: y must be a number, not \"two\"\n"},
        {{"--trace", "/nonexistent/folder/trace", "ping"},
         "input-helper: cannot open the trace file \"/nonexistent/folder/trace\": No such file "
         "or directory\n"},
    };
    for (const Case& c : cases) {
        const support::Run run = runWith(c.arguments);
        EXPECT_EQ(run.out, "") << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(exitStatus(run.status), 2) << c.err;
    }
}

}  // namespace
