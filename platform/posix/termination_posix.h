// Work to do when a termination signal (SIGTERM, SIGINT, SIGHUP) arrives, before the process
// ends by that signal.
#pragma once

#include <functional>
#include <string_view>

namespace platform::posix {

// `cleanUp` runs on a thread of its own, never in the signal handler, so it may take locks and
// talk to servers; it is given the signal's number. Installed once; a later call replaces the
// work.
void onTerminationSignal(std::function<void(int)> cleanUp);

// `release` runs once the process ends, whether it exits or a termination signal ends it; a
// signal is traced under `server`'s name, which must outlive the process (a literal).
void releaseAtEnd(void (*release)(), std::string_view server);

}  // namespace platform::posix
