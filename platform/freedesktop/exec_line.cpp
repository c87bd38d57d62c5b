// The Exec line of a desktop entry as an argument list. Nothing here runs anything.
#include "platform/freedesktop/exec_line.h"

#include "platform/freedesktop/desktop_entries.h"

namespace platform::freedesktop {

namespace {

bool escapableInQuotes(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

// Codes that once meant something and are dropped without complaint.
bool deprecatedCode(char c) {
    return c == 'd' || c == 'D' || c == 'n' || c == 'N' || c == 'v' || c == 'm';
}

bool fileCode(char c) { return c == 'f' || c == 'F' || c == 'u' || c == 'U'; }

}  // namespace

CommandLine splitExec(const std::string& exec) {
    CommandLine line;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '%') {
                // Expanded inside quotes, a value (a name, a path) would be read by whatever
                // reads the quoted text, a shell for one. Only the literal "%%" may stand there.
                if (i + 1 >= exec.size() || exec[i + 1] != '%') {
                    return {{}, "field code inside a quoted argument"};
                }
                current += "%%";
                ++i;
            } else if (c == '\\' && i + 1 < exec.size() && escapableInQuotes(exec[i + 1])) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inArgument) line.arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else if (c == '"') {
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted) return {{}, "unclosed quote in the command line"};
    if (inArgument) line.arguments.push_back(std::move(current));
    return line;
}

CommandLine expandFieldCodes(const std::vector<std::string>& arguments, const DesktopEntry& entry,
                             const std::string& locale) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == "%i") {
            const std::optional<std::string> icon = entry.value("Icon");
            if (icon && !icon->empty()) {
                line.arguments.push_back("--icon");
                line.arguments.push_back(*icon);
            }
            continue;
        }
        if (argument.size() == 2 && argument[0] == '%' &&
            (fileCode(argument[1]) || deprecatedCode(argument[1]))) {
            continue;
        }
        std::string expanded;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            if (argument[i] != '%') {
                expanded += argument[i];
                continue;
            }
            const char code = i + 1 < argument.size() ? argument[++i] : '\0';
            if (code == '%') {
                expanded += '%';
            } else if (code == 'c') {
                expanded += localizedValue(entry.keys, "Name", locale).value_or("");
            } else if (code == 'k') {
                expanded += entry.path;
            } else if (code == 'i' || fileCode(code) || deprecatedCode(code)) {
                // Inside a longer argument these stand for nothing.
            } else {
                return {{}, "unknown field code in the command line"};
            }
        }
        line.arguments.push_back(std::move(expanded));
    }
    return line;
}

CommandLine commandLineOf(const DesktopEntry& entry) {
    const std::optional<std::string> exec = entry.value("Exec");
    if (!exec) return {{}, "the entry has no command line"};
    const CommandLine split = splitExec(*exec);
    if (split.error) return split;
    CommandLine line = expandFieldCodes(split.arguments, entry, messagesLocale());
    if (!line.error && line.arguments.empty()) return {{}, "the command line is empty"};
    return line;
}

}  // namespace platform::freedesktop
