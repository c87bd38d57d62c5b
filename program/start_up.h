// What the process sets up once, before the first request is read.
#pragma once

#include <optional>
#include <string>

namespace program {

// Opens /dev/null on each of descriptors 0, 1 and 2 that the parent left closed, before anything
// opens a descriptor of its own: a display connection or a file given a standard stream's number
// would take requests from it or have replies written into it. The first thing the process does.
// (Windows' C runtime keeps descriptors 0 to 2 for the standard streams whatever their state.)
void openClosedStandardStreams();

// Has the standard streams pass bytes as they are, before anything is written to them: on
// Windows no carriage return is added before a line feed, in the replies as in --version and
// the usage errors, and no Ctrl+Z is taken for the end of input. Elsewhere there is nothing to do.
void passStreamsAsBytes();

// Opens the trace named by --trace (`path`), or else by INPUT_HELPER_TRACE. False only when
// `path` cannot be opened: the variable comes from the parent's environment, and a trace it
// names that cannot be opened is no reason to fail the parent's requests.
bool startTracing(const std::optional<std::string>& path);

// Points standard error at /dev/null, line-buffers standard output, ignores SIGPIPE, creates the
// event source and builds the key table.
void startUp();

}  // namespace program
