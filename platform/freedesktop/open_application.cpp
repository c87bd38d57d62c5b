// Launching an installed application: its desktop entry's command, started without a shell and
// detached from the helper.
#include "platform/freedesktop/desktop_entries.h"
#include "platform/freedesktop/exec_line.h"
#include "platform/freedesktop/launch.h"
#include "platform/trace.h"
#include "platform/workspace.h"

namespace platform {

// A launched program brings its own window forward, so `activates` needs nothing more here.
void openApplication(const Url& url, const OpenConfiguration&, LaunchCompletion completion) {
    auto done = [completion = std::move(completion)](std::optional<std::string> error) {
        completion(nullptr, std::move(error));
    };
    const std::optional<freedesktop::DesktopEntry> entry =
        freedesktop::desktopEntryAtPath(url.path);
    if (!entry) {
        freedesktop::reportDetached("not a desktop entry", std::move(done));
        return;
    }
    freedesktop::CommandLine line = freedesktop::commandLineOf(*entry);
    if (line.error) {
        freedesktop::reportDetached(*line.error, std::move(done));
        return;
    }
    if (tracing())
        trace("launch starting program=" +
              traceWord(line.arguments.empty() ? "" : line.arguments.front()));
    freedesktop::startDetached(std::move(line.arguments), entry->value("Path").value_or(""),
                               std::move(done));
}

}  // namespace platform
