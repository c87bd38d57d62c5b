/*
 * Checks how a desktop entry's Exec text becomes an argument list: splitExec cuts it into
 * arguments, expandFieldCodes then replaces the % codes in each, and commandLineOf is tested on
 * whole entries, where both steps show. The first two tests walk tables of input and expected
 * result, and their rows that expect an error also expect no arguments, so a bad line gives no
 * partial command.
 */
#include "platform/freedesktop/exec_line.h"

#include <gtest/gtest.h>

namespace {

using platform::freedesktop::CommandLine;
using platform::freedesktop::DesktopEntry;
using Args = std::vector<std::string>;

TEST(ExecLine, SplitsAtUnquotedBlanksWithTheQuotingRules) {
    struct Case {
        std::string exec;
        Args want;
        bool error = false;
    };
    // Splitting leaves codes as they are: "100%%" keeps both signs until expansion. Inside quotes
    // a backslash escapes only the quote, dollar, backtick and backslash, so \f keeps its
    // backslash, and in "\\%k" the %k still counts as a code.
    const Case cases[] = {
        {"prog  a\tb ", {"prog", "a", "b"}},
        {"\"/opt/My App/run\" --x", {"/opt/My App/run", "--x"}},
        {R"("a \"b\" \$c \`d\` \\e \f")", {R"(a "b" $c `d` \e \f)"}},
        {R"(pre"mid dle"post "")", {"premid dlepost", ""}},
        {"it's; rm -rf ~ | cat > x", {"it's;", "rm", "-rf", "~", "|", "cat", ">", "x"}},
        {"", {}},
        {"prog \"open", {}, true},
        // No field code is expanded inside quotes, where a shell would read what it gives.
        {R"(/bin/sh -c "echo %c")", {}, true},
        {R"(sh -c "x%f")", {}, true},
        {R"(sh -c "50%")", {}, true},
        {R"(sh -c "\\%k")", {}, true},
        {R"(printf "100%%")", {"printf", "100%%"}},
    };
    for (const Case& c : cases) {
        const CommandLine line = platform::freedesktop::splitExec(c.exec);
        EXPECT_EQ(line.arguments, c.want) << c.exec;
        EXPECT_EQ(line.error.has_value(), c.error) << c.exec;
    }
}

TEST(ExecLine, ExpandsFieldCodesPerArgument) {
    const DesktopEntry withIcon{"/apps/e.desktop",
                                "e.desktop",
                                {{"Name", "Plain"}, {"Name[de]", "Deutsch"}, {"Icon", "ic"}}};
    const DesktopEntry noIcon{"/apps/e.desktop", "e.desktop", {{"Name", "Plain"}}};
    struct Case {
        Args in;
        const DesktopEntry& entry;
        Args want;
        bool error = false;
    };
    // An argument that is only a file code drops out, while one embedded in text leaves the rest,
    // as "--file=%f" gives "--file=". A lone %i grows into two arguments, and "%%f" ends as "%f"
    // without being expanded again.
    const Case cases[] = {
        {{"p", "%f", "%U", "%u", "%F", "%d", "%m"}, withIcon, {"p"}},
        {{"p", "--file=%f", "x%Uy"}, withIcon, {"p", "--file=", "xy"}},
        {{"p", "%i"}, withIcon, {"p", "--icon", "ic"}},
        {{"p", "%i"}, noIcon, {"p"}},
        {{"p", "-i%i"}, withIcon, {"p", "-i"}},
        {{"p", "%c", "%k", "100%%", "%%f"},
         withIcon,
         {"p", "Deutsch", "/apps/e.desktop", "100%", "%f"}},
        {{"p", "%x"}, withIcon, {}, true},
        {{"p", "50%"}, withIcon, {}, true},
    };
    for (const Case& c : cases) {
        const CommandLine line =
            platform::freedesktop::expandFieldCodes(c.in, c.entry, "de_DE.UTF-8");
        EXPECT_EQ(line.arguments, c.want) << ::testing::PrintToString(c.in);
        EXPECT_EQ(line.error.has_value(), c.error) << ::testing::PrintToString(c.in);
    }
}

TEST(ExecLine, AnEntryWithoutAUsableCommandCannotBeLaunched) {
    // "%f" alone fails because it expands to nothing, which leaves no program to run.
    for (const char* exec : {"", "  ", "%f", "prog %z", "\"prog", "sh -c \"run %c\""}) {
        const DesktopEntry entry{"/e.desktop", "e.desktop", {{"Exec", exec}}};
        EXPECT_TRUE(platform::freedesktop::commandLineOf(entry).error) << exec;
    }
    EXPECT_TRUE(
        platform::freedesktop::commandLineOf(DesktopEntry{"/e.desktop", "e.desktop", {}}).error);
    // Codes are expanded after the split, so the Name with its blank stays one argument and its $(
    // ) stays plain text.
    const DesktopEntry good{"/e.desktop",
                            "e.desktop",
                            {{"Exec", "prog %U --name %c \"100%%\""}, {"Name", "$(touch x)"}}};
    EXPECT_EQ(platform::freedesktop::commandLineOf(good).arguments,
              (Args{"prog", "--name", "$(touch x)", "100%"}));
}

}  // namespace
