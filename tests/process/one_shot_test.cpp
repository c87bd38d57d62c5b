// The helper run with a command on its command line: one request, one reply, an exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "desktop.h"
#include "reply_schema.h"
#include "scratch_folder.h"

namespace {

int exitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Off every display: on Linux the events go nowhere, whatever the machine running the tests has.
support::Run runWith(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), HELPER_PATH);
    return support::runToEnd(arguments, "", support::awayFromTheDesktop());
}

struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int status;
};

void expectAnswers(const Case& c) {
    const support::Run run = runWith(c.arguments);
    const std::string what = testing::PrintToString(c.arguments);
    EXPECT_EQ(run.out, c.out) << what;
    EXPECT_EQ(run.err, "") << what;
    EXPECT_EQ(exitStatus(run.status), c.status) << what;
    if (c.arguments.front() != "--version" && c.arguments.front() != "--pretty") {
        EXPECT_EQ(support::outsideSchema(run.out), "") << what;
    }
}

TEST(OneShot, PostsAndAnswersOk) {
    if (!support::mayPostInput()) GTEST_SKIP() << support::postsInputOnThisDesktop;
    const Case cases[] = {
        {{"click", "100", "200", "--count", "2", "--right"}, "{\"id\":0,\"ok\":true}\n", 0},
        {{"scroll", "0", "0", "0", "-3"}, "{\"id\":0,\"ok\":true}\n", 0},
        {{"type", "--", "--not an option"}, "{\"id\":0,\"ok\":true}\n", 0},
    };
    for (const Case& c : cases) expectAnswers(c);
}

TEST(OneShot, WritesTheReplyAndExitsByItsOutcome) {
    const Case cases[] = {
        {{"ping"}, "{\"id\":0,\"ok\":true,\"version\":1}\n", 0},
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
    for (const Case& c : cases) expectAnswers(c);
    const support::Run help = runWith({"--help"});
    EXPECT_TRUE(help.out.starts_with("usage: input-helper ")) << help.out;
    EXPECT_EQ(exitStatus(help.status), 0);
}

// An installed application is found by the name its desktop entry shows, in the messages
// locale, as well as by its file's name.
TEST(OneShot, ResolvesAnInstalledApplicationByItsShownName) {
#if defined(__APPLE__) || defined(HELPER_FOR_WINDOWS)
    GTEST_SKIP() << "applications are desktop entries on Linux alone; macOS launches bundles, "
                    "Windows Start-menu shortcuts (tried under Wine by the Wine tests)";
#endif
    support::ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "data" / "applications");
    std::ofstream(scratch / "data" / "applications" / "firefox-esr.desktop")
        << "[Desktop Entry]\nType=Application\nName=Firefox ESR\nName[de]=Feuerfuchs\n"
           "Exec=/nonexistent/firefox-esr %u\n";
    struct Case {
        std::string name;
        std::optional<std::string> locale;
        std::string out;
    };
    const std::string found =
        R"({"app":{"bundleId":"firefox-esr","name":"Firefox ESR"},"found":true,"id":0,"ok":true})"
        "\n";
    const std::string foundInGerman =
        R"({"app":{"bundleId":"firefox-esr","name":"Feuerfuchs"},"found":true,"id":0,"ok":true})"
        "\n";
    const std::string nothing = "{\"app\":{},\"found\":false,\"id\":0,\"ok\":true}\n";
    const Case cases[] = {
        {"Firefox ESR", std::nullopt, found},  {"firefox esr", std::nullopt, found},
        {"firefox-esr", std::nullopt, found},  {"Feuerfuchs", "de_DE.UTF-8", foundInGerman},
        {"Feuerfuchs", std::nullopt, nothing}, {"Firefox ESR", "de_DE.UTF-8", nothing},
        {"Firefox", std::nullopt, nothing},
    };
    for (const Case& c : cases) {
        const support::Run run =
            support::runToEnd({HELPER_PATH, "resolve", c.name}, "",
                              {{"DISPLAY", std::nullopt},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"LC_ALL", c.locale},
                               {"LC_MESSAGES", std::nullopt},
                               {"LANG", std::nullopt},
                               {"XDG_DATA_HOME", (scratch / "data").string()},
                               {"XDG_DATA_DIRS", (scratch / "none").string()}});
        EXPECT_EQ(run.out, c.out) << c.name << " in " << c.locale.value_or("no locale");
        EXPECT_EQ(exitStatus(run.status), 0) << c.name;
    }
}

TEST(OneShot, AWrongCommandLineIsOneLineOnStandardErrorAndStatusTwo) {
    struct Wrong {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Wrong cases[] = {
        {{"frob"}, "input-helper: unknown command \"frob\"\n"},
        {{"click", "100"},
         "input-helper: usage: input-helper click X Y [--count 1|2|3] [--right | --middle | "
         "--button left|right|middle] [--modifiers MODS]\n"},
        {{"move", "1", "two"}, "input-helper: y must be a number, not \"two\"\n"},
        {{"--trace", "/nonexistent/folder/trace", "ping"},
         "input-helper: cannot open the trace file \"/nonexistent/folder/trace\": No such file "
         "or directory\n"},
    };
    for (const Wrong& c : cases) {
        const support::Run run = runWith(c.arguments);
        EXPECT_EQ(run.out, "") << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(exitStatus(run.status), 2) << c.err;
    }
}

}  // namespace
