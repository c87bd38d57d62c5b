/*
 * Turns the program's arguments into an Invocation: the line protocol, help, version, one JSON
 * request, or a message about what is wrong. readArguments first sorts the arguments into Options
 * and positionals, keeping the first error it meets. It then settles which outcome wins, looks the
 * command up in the table and checks positionals and options against it while building the
 * request. The table supplies the number of arguments, the request's keys and the usage line.
 * Nothing is printed or run here; the caller acts on the returned action.
 */
#include "program/arguments.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "text/decimal.h"
#include "text/utf8.h"

namespace program {

namespace {

using Action = Invocation::Action;

// The request fields each command takes as arguments, in their order.
struct Command {
    std::string_view name;
    std::vector<std::string_view> fields;
};

// The field names serve as the request's JSON keys and, in capitals, as the placeholders of the
// usage line. Their order is the order on the command line, so swapping two changes what users
// must type. usageText lists the commands separately and has to be kept in step by hand.
const Command commands[] = {
    {"ping", {}},
    {"perms", {}},
    {"promptAccessibility", {}},
    {"frontmost", {}},
    {"appAt", {"x", "y"}},
    {"secureFocus", {}},
    {"apps", {}},
    {"resolve", {"name"}},
    {"open", {"name"}},
    {"move", {"x", "y"}},
    {"click", {"x", "y"}},
    {"drag", {"x", "y", "x2", "y2"}},
    {"scroll", {"x", "y", "dx", "dy"}},
    {"type", {"text"}},
    {"key", {"keys"}},
    {"screens", {}},
    {"pointer", {}},
};

constexpr std::string_view clickOptions =
    " [--count 1|2|3] [--right | --middle | --button left|right|middle] [--modifiers MODS]";
constexpr std::string_view dragOptions = " [--middle | --button left|middle] [--modifiers MODS]";

// Fields not named here are parsed as numbers, so a new field that carries text must be added or
// its argument is refused.
bool isTextField(std::string_view field) {
    return field == "text" || field == "keys" || field == "name";
}

// The comparison is exact, so "Ping" finds nothing. The pointer leads into the static table and
// stays valid.
const Command* commandNamed(std::string_view name) {
    for (const Command& command : commands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// A whole argument as a finite decimal number.
std::optional<double> number(const std::string& argument) {
    const std::optional<double> value = text::decimalValue(argument);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

// An integer as a JSON integer, as a parent would write it; anything else as the double.
nlohmann::json jsonNumber(const std::string& argument, double value) {
    int64_t integer = 0;
    const char* end = argument.data() + argument.size();
    // The whole argument must be consumed: "3e2" stops after the 3 and becomes 300.0 from the
    // double, not 3. "99999999999999999999" does not fit 64 bits, reports an error and becomes
    // 1e+20.
    const auto [stop, error] = std::from_chars(argument.data(), end, integer);
    if (error == std::errc{} && stop == end) return integer;
    return value;
}

std::string usageOf(const Command& command) {
    std::string usage = "usage: input-helper " + std::string(command.name);
    for (std::string_view field : command.fields) {
        usage += ' ';
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned
        // char. The drag command's fields come out as "X Y X2 Y2".
        for (const char c : field)
            usage += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (command.name == "click") usage += clickOptions;
    if (command.name == "drag") usage += dragOptions;
    return usage;
}

Invocation only(Action action) {
    Invocation invocation;
    invocation.action = action;
    return invocation;
}

// Starts from a fresh Invocation, so a pretty flag or trace path already read does not travel with
// the error.
Invocation failure(std::string message) {
    Invocation invocation = only(Action::usageError);
    invocation.error = std::move(message);
    return invocation;
}

// What the options said, before the command is known.
struct Options {
    bool help = false;
    bool version = false;
    bool pretty = false;
    // An optional keeps "not given" apart from "given but empty", as in "--count=", which must
    // still be checked and refused.
    std::optional<std::string> trace;
    std::optional<std::string> count;
    std::optional<std::string> button;
    std::optional<std::string> modifiers;
    bool right = false;
    bool middle = false;
    std::string firstClickOption;    // for the message when the command is not "click"
    std::string firstPointerOption;  // the same for options "click" and "drag" share
    std::string error;
};

// The names here must match the options whose value noteOption stores. One missing here would be
// refused when written with "=" and otherwise stored without a value.
bool takesValue(std::string_view option) {
    return option == "trace" || option == "count" || option == "button" || option == "modifiers";
}

// Notes one option; answers false when it is not one.
bool noteOption(Options& options, const std::string& name, std::optional<std::string> value) {
    if (name == "help") {
        options.help = true;
    } else if (name == "version") {
        options.version = true;
    } else if (name == "pretty") {
        options.pretty = true;
    } else if (name == "trace") {
        options.trace = std::move(value);
    } else if (name == "count" || name == "right") {
        // Only the first such option is kept, with its dashes, because the message names one
        // option. A repeated --count still replaces the earlier value.
        if (options.firstClickOption.empty()) options.firstClickOption = "--" + name;
        if (name == "count") options.count = std::move(value);
        if (name == "right") options.right = true;
    } else if (name == "button" || name == "middle" || name == "modifiers") {
        if (options.firstPointerOption.empty()) options.firstPointerOption = "--" + name;
        if (name == "button") options.button = std::move(value);
        if (name == "middle") options.middle = true;
        if (name == "modifiers") options.modifiers = std::move(value);
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::string shownArgument(const std::string& argument) {
    // Invalid bytes are repaired first because dump() throws on text that is not UTF-8. It then
    // adds the quotes and escapes, so a newline shows as \n and the message stays on one line.
    return nlohmann::json(text::validUtf8(argument)).dump();
}

Invocation readArguments(const std::vector<std::string>& arguments) {
    Options options;
    std::vector<std::string> positionals;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Only two dashes mark an option, so "-3" and "-" are positionals and negative coordinates
        // need no escape.
        if (optionsEnded || !argument.starts_with("--")) {
            positionals.push_back(argument);
            continue;
        }
        if (argument == "--") {
            // The first "--" is dropped and what follows is positional: "type -- --help" types
            // "--help", and a second "--" would be text too.
            optionsEnded = true;
            continue;
        }
        std::string name = argument.substr(2);
        std::optional<std::string> value;
        // The split is at the first "=", so "--trace=a=b" has the value "a=b". The value is copied
        // out before the name is cut short.
        if (const std::size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        std::string error;
        if (takesValue(name) && !value) {
            if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like, even "--help", and the
                // increment keeps the loop from reading it again. The reference above still names
                // the option itself, which the error message relies on.
                value = arguments[++i];
            } else {
                error = argument + " needs a value";
            }
        } else if (!takesValue(name) && value) {
            error = "--" + name + " takes no value";
        }
        // noteOption is reached only when the value's presence fits the option. An unknown option
        // written with "=" is therefore reported as taking no value.
        if (error.empty() && !noteOption(options, name, std::move(value))) {
            error = "unknown option " + shownArgument(argument);
        }
        // The first error is kept but the loop goes on, so a --help further along still wins over
        // it.
        if (options.error.empty()) options.error = std::move(error);
    }
    // Help beats version, and both beat errors, unknown commands included: "frob --help" shows the
    // help.
    if (options.help) return only(Action::help);
    if (options.version) return only(Action::version);
    if (!options.error.empty()) return failure(options.error);

    Invocation invocation;
    invocation.pretty = options.pretty;
    invocation.tracePath = options.trace;
    // Without a command the action stays protocol. A trace file is welcome there, but options that
    // shape one request or its reply are refused.
    if (positionals.empty()) {
        if (options.pretty) return failure("--pretty needs a command");
        if (!options.firstClickOption.empty()) {
            return failure(options.firstClickOption + " needs the click command");
        }
        if (!options.firstPointerOption.empty()) {
            return failure(options.firstPointerOption + " needs the click or drag command");
        }
        return invocation;
    }

    const Command* command = commandNamed(positionals.front());
    if (!command) return failure("unknown command " + shownArgument(positionals.front()));
    // The list is not empty here, so the subtraction cannot wrap. Too few and too many arguments
    // both get the command's usage line.
    if (positionals.size() - 1 != command->fields.size()) return failure(usageOf(*command));
    if (command->name != "click" && !options.firstClickOption.empty()) {
        return failure(options.firstClickOption + " goes with click only");
    }
    if (command->name != "click" && command->name != "drag" &&
        !options.firstPointerOption.empty()) {
        return failure(options.firstPointerOption + " goes with click or drag only");
    }

    nlohmann::json request = {{"cmd", command->name}};
    for (std::size_t i = 0; i < command->fields.size(); ++i) {
        const std::string field{command->fields[i]};
        // Position 0 holds the command's name, so field i is found at i + 1.
        const std::string& argument = positionals[i + 1];
        if (isTextField(field)) {
            if (!text::isValidUtf8(argument)) return failure(field + " is not valid UTF-8");
            request[field] = argument;
        } else if (const std::optional<double> value = number(argument)) {
            request[field] = jsonNumber(argument, *value);
        } else {
            return failure(field + " must be a number, not " + shownArgument(argument));
        }
    }
    if (options.count) {
        const std::optional<double> count = number(*options.count);
        // An empty optional differs from 1, 2 and 3, so text that is no number is refused here
        // together with 4 and 1.5. The value is dereferenced only after this test.
        if (count != 1 && count != 2 && count != 3) {
            return failure("--count takes 1, 2 or 3, not " + shownArgument(*options.count));
        }
        request["count"] = static_cast<int>(*count);
    }
    // Folds --right and --middle into the button's name. Right comes first, so with both flags the
    // second round finds "right" already chosen and reports that --middle disagrees with it.
    // "--right --button right" agrees and passes.
    for (const auto& [chosen, named] :
         {std::pair{options.right, "right"}, std::pair{options.middle, "middle"}}) {
        if (!chosen) continue;
        if (options.button && *options.button != named) {
            return failure("--" + std::string(named) + " and --button " +
                           shownArgument(*options.button) + " disagree");
        }
        options.button = named;
    }
    if (options.button) {
        const bool drag = command->name == "drag";
        const std::string& b = *options.button;
        // For a drag, "right" is refused as well. It can get here only from --button, since
        // --right was already turned away for commands other than click.
        if (b != "left" && b != "middle" && (drag || b != "right")) {
            return failure(std::string("--button takes ") +
                           (drag ? "left or middle" : "left, right or middle") + ", not " +
                           shownArgument(b));
        }
        request["button"] = b;
    }
    if (options.modifiers) {
        // Only the encoding is checked; the modifier names go into the request as typed.
        if (!text::isValidUtf8(*options.modifiers))
            return failure("--modifiers is not valid UTF-8");
        request["modifiers"] = *options.modifiers;
    }
    // The action is set only once the checks have passed, so a one-shot invocation always carries
    // a complete request.
    invocation.action = Action::oneShot;
    invocation.request = std::move(request);
    return invocation;
}

// A const pointer at namespace scope would be private to this file; the extern declaration in the
// included header gives it external linkage.
const char* const usageText =
    R"(usage: input-helper                 speak the line protocol on stdin and stdout
       input-helper [--pretty] [--trace FILE] COMMAND [ARGUMENT...]
       input-helper --help | --version

One-shot commands perform one request and print its reply as one JSON line:
  ping  perms  promptAccessibility  frontmost  secureFocus  apps
  appAt X Y               move X Y
  click X Y [--count 1|2|3] [--right | --middle | --button left|right|middle]
            [--modifiers MODS]                 (such as shift or cmd+alt, held for the click)
  drag X Y X2 Y2 [--middle | --button left|middle] [--modifiers MODS]
  scroll X Y DX DY        (lines; positive DY scrolls up)
  type TEXT               key KEYS              (such as cmd+shift+t)
  resolve NAME            open NAME
  screens                 pointer               (the displays; where the pointer is)

Options:
  --pretty        indent the reply
  --trace FILE    append a trace of what the helper does to FILE
  --              end of options: a text starting with "--" may follow

Environment: INPUT_HELPER_TRACE=FILE traces as --trace does; INPUT_HELPER_TRACE_TEXT=1 lets the
trace name what is typed.
Exit status: 0 when the reply is "ok", 1 when it is an error, 2 for a wrong command line.
See input-helper(1).
)";

}  // namespace program
