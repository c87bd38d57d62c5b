// Work to do when a termination signal (SIGTERM, SIGINT, SIGHUP) arrives, before the process
// ends by that signal.
#pragma once

#include <functional>

namespace platform::posix {

// `cleanUp` runs on a thread of its own, never in the signal handler, so it may take locks and
// talk to servers; it is given the signal's number. Installed once; a later call replaces the
// work.
void onTerminationSignal(std::function<void(int)> cleanUp);

// Does the same work, given 0 for the signal, on the same thread, and then ends the process with
// status 0: an end the helper decides on itself. Without work installed it ends at once.
void endAfterTerminationWork();

}  // namespace platform::posix
