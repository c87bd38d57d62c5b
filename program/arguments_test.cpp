/*
 * Tests readArguments as a plain function from an argument list to an Invocation, with no process
 * started. Three tables cover the requests built from good command lines, the exact messages for
 * wrong ones, and the choice between protocol, help, version and one-shot. Requests are compared
 * as dumped text, and messages letter by letter, so a change of wording has to be made here as
 * well.
 */
#include "program/arguments.h"

#include <gtest/gtest.h>

#include <sstream>

namespace program {

namespace {

using Action = Invocation::Action;

// Splits at whitespace without any quoting, so it cannot produce an empty argument or one with a
// space. Cases that need those pass a list directly.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

TEST(ReadArguments, MakesTheRequestALineWouldCarry) {
    struct Case {
        std::string arguments;
        std::string request;
    };
    // The expected keys stand in alphabetical order because nlohmann::json sorts an object's keys,
    // whatever order the arguments had. The rows also fix the kind of number: "10" stays the
    // integer 10, "-7." becomes -7.0, and "3e2" becomes 300.0.
    const Case cases[] = {
        {"ping", R"({"cmd":"ping"})"},
        {"perms", R"({"cmd":"perms"})"},
        {"promptAccessibility", R"({"cmd":"promptAccessibility"})"},
        {"frontmost", R"({"cmd":"frontmost"})"},
        {"secureFocus", R"({"cmd":"secureFocus"})"},
        {"apps", R"({"cmd":"apps"})"},
        {"resolve Firefox", R"({"cmd":"resolve","name":"Firefox"})"},
        {"move 0 0", R"({"cmd":"move","x":0,"y":0})"},
        {"move 99999999999999999999 0.5", R"({"cmd":"move","x":1e+20,"y":0.5})"},
        {"appAt 10 -20.5", R"({"cmd":"appAt","x":10,"y":-20.5})"},
        {"appAt .5 -7.", R"({"cmd":"appAt","x":0.5,"y":-7.0})"},
        {"click 100 200 --count 2 --right",
         R"({"button":"right","cmd":"click","count":2,"x":100,"y":200})"},
        {"--button=left click 1 2", R"({"button":"left","cmd":"click","x":1,"y":2})"},
        {"click 1 2 --right --button right", R"({"button":"right","cmd":"click","x":1,"y":2})"},
        {"drag 1 2 3e2 4", R"({"cmd":"drag","x":1,"x2":300.0,"y":2,"y2":4})"},
        {"scroll 5 6 0 -3", R"({"cmd":"scroll","dx":0,"dy":-3,"x":5,"y":6})"},
        {"type -- --help", R"({"cmd":"type","text":"--help"})"},
        {"type -", R"({"cmd":"type","text":"-"})"},
        {"key cmd+shift+t", R"({"cmd":"key","keys":"cmd+shift+t"})"},
        {"open Firefox", R"({"cmd":"open","name":"Firefox"})"},
        {"screens", R"({"cmd":"screens"})"},
        {"pointer", R"({"cmd":"pointer"})"},
        {"click 1 2 --middle --modifiers cmd+shift",
         R"({"button":"middle","cmd":"click","modifiers":"cmd+shift","x":1,"y":2})"},
        {"drag 1 2 3 4 --button=middle --modifiers=alt",
         R"({"button":"middle","cmd":"drag","modifiers":"alt","x":1,"x2":3,"y":2,"y2":4})"},
    };
    for (const Case& c : cases) {
        const Invocation invocation = readArguments(words(c.arguments));
        // The error is printed with a failure, since a refused command line would otherwise show
        // only an unexpected action.
        EXPECT_EQ(invocation.action, Action::oneShot) << c.arguments << ": " << invocation.error;
        // Comparing text tells 7 from 7.0; comparing the JSON values would treat them as equal.
        EXPECT_EQ(invocation.request.dump(), c.request) << c.arguments;
    }
    // One argument with a space and a newline must arrive as a single text, with the newline
    // escaped only in the dumped form.
    const Invocation typed = readArguments({"type", "two words\n"});
    EXPECT_EQ(typed.request.dump(), R"({"cmd":"type","text":"two words\n"})");
}

TEST(ReadArguments, NamesWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // The number rows mark the limits of what counts as decimal: no hexadecimal, leading plus,
    // surrounding space, comma, infinity or NaN, and nothing too large or too small for a double,
    // such as 1e999 and 1e-400. In "\xc3(" the first byte opens a two-byte sequence that the
    // parenthesis does not continue. The byte \xff in an unknown command is shown as the
    // replacement character, and its newline as an escape.
    const Case cases[] = {
        {{"frob"}, R"(unknown command "frob")"},
        {{"Ping"}, R"(unknown command "Ping")"},
        {{"ping", "now"}, "usage: input-helper ping"},
        {{"click", "1"},
         "usage: input-helper click X Y [--count 1|2|3] [--right | --middle | --button "
         "left|right|middle] [--modifiers MODS]"},
        {{"drag", "1", "2", "3"},
         "usage: input-helper drag X Y X2 Y2 [--middle | --button left|middle] [--modifiers MODS]"},
        {{"type", "a", "b"}, "usage: input-helper type TEXT"},
        {{"move", "1", "x"}, R"(y must be a number, not "x")"},
        {{"move", "1", "inf"}, R"(y must be a number, not "inf")"},
        {{"move", "0x10", "1"}, R"(x must be a number, not "0x10")"},
        {{"move", "1e999", "1"}, R"(x must be a number, not "1e999")"},
        {{"move", "", "1"}, R"(x must be a number, not "")"},
        {{"move", "+1", "1"}, R"(x must be a number, not "+1")"},
        {{"move", " 1", "1"}, R"(x must be a number, not " 1")"},
        {{"move", "1", "nan"}, R"(y must be a number, not "nan")"},
        {{"move", "1", "1,5"}, R"(y must be a number, not "1,5")"},
        {{"move", "1", "1e-400"}, R"(y must be a number, not "1e-400")"},
        {{"type", "\xc3("}, "text is not valid UTF-8"},
        {{"frob\n\xff"}, R"(unknown command "frob\n�")"},
        {{"click", "1", "2", "--count", "4"}, R"(--count takes 1, 2 or 3, not "4")"},
        {{"click", "1", "2", "--count", "1.5"}, R"(--count takes 1, 2 or 3, not "1.5")"},
        {{"click", "1", "2", "--button", "up"},
         R"(--button takes left, right or middle, not "up")"},
        {{"drag", "1", "2", "3", "4", "--button", "right"},
         R"(--button takes left or middle, not "right")"},
        {{"click", "1", "2", "--middle", "--right"}, R"(--middle and --button "right" disagree)"},
        {{"move", "1", "2", "--modifiers", "shift"}, "--modifiers goes with click or drag only"},
        {{"drag", "1", "2", "3", "4", "--right"}, "--right goes with click only"},
        {{"--middle"}, "--middle needs the click or drag command"},
        {{"click", "1", "2", "--right", "--button", "left"},
         R"(--right and --button "left" disagree)"},
        {{"move", "1", "2", "--count", "2"}, "--count goes with click only"},
        {{"--right"}, "--right needs the click command"},
        {{"--pretty"}, "--pretty needs a command"},
        {{"ping", "--trace"}, "--trace needs a value"},
        {{"ping", "--pretty=yes"}, "--pretty takes no value"},
        {{"ping", "--frob"}, R"(unknown option "--frob")"},
    };
    for (const Case& c : cases) {
        const Invocation invocation = readArguments(c.arguments);
        // The expected message serves as the label, as it tells which row failed.
        EXPECT_EQ(invocation.action, Action::usageError) << c.error;
        EXPECT_EQ(invocation.error, c.error);
    }
}

// Covers which action wins and what travels with it. A trace path alone keeps the protocol, while
// help and version win even beside a command, known or not.
TEST(ReadArguments, WithoutACommandSpeaksTheProtocol) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::optional<std::string> trace;
        // The default lets rows without --pretty leave the member out.
        bool pretty = false;
    };
    // In the last row "--" ends the options, so "--help" is read as a command name and fails as
    // unknown instead of showing the help.
    const Case cases[] = {
        {{}, Action::protocol, std::nullopt},
        {{"--trace", "/tmp/t"}, Action::protocol, "/tmp/t"},
        {{"--trace=/tmp/t", "--pretty", "ping"}, Action::oneShot, "/tmp/t", true},
        {{"--help"}, Action::help, std::nullopt},
        {{"frob", "--help"}, Action::help, std::nullopt},
        {{"ping", "--version"}, Action::version, std::nullopt},
        {{"--", "--help"}, Action::usageError, std::nullopt},
    };
    for (const Case& c : cases) {
        const Invocation invocation = readArguments(c.arguments);
        // A vector has no stream operator, so PrintToString makes the argument list readable in
        // the failure message.
        EXPECT_EQ(invocation.action, c.action) << testing::PrintToString(c.arguments);
        EXPECT_EQ(invocation.tracePath, c.trace) << testing::PrintToString(c.arguments);
        EXPECT_EQ(invocation.pretty, c.pretty) << testing::PrintToString(c.arguments);
    }
}

}  // namespace

}  // namespace program
