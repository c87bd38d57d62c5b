// What the process sets up once, before the first request is read.
#pragma once

#include <optional>
#include <string>

namespace program {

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
