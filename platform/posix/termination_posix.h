// Work to do when a termination signal (SIGTERM, SIGINT, SIGHUP) arrives, before the process
// ends by that signal.
#pragma once

#include <functional>

namespace platform::posix {

// `cleanUp` runs on a thread of its own, never in the signal handler, so it may take locks and
// talk to servers; it is given the signal's number. Installed once; a later call replaces the
// work.
void onTerminationSignal(std::function<void(int)> cleanUp);

}  // namespace platform::posix
