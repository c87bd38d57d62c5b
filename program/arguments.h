// The command line: nothing for the line protocol, or one command and its arguments, made into
// the request object that a line would carry.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace program {

struct Invocation {
    enum class Action { protocol, oneShot, help, version, usageError };
    Action action = Action::protocol;
    nlohmann::json request;                // the one-shot command's request object
    bool pretty = false;                   // indent the reply, for people
    std::optional<std::string> tracePath;  // --trace
    std::string error;                     // what is wrong with the command line
};

// Reads the arguments after the program's name.
Invocation readArguments(const std::vector<std::string>& arguments);

// An argument in quotes, with escapes, for a message of one line whatever bytes it holds.
std::string shownArgument(const std::string& argument);

// What --help prints.
extern const char* const usageText;

}  // namespace program
