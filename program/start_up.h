// What the process sets up once, before the first request line is read.
#pragma once

namespace program {

// Points standard error at /dev/null, line-buffers standard output, ignores SIGPIPE, creates the
// event source and builds the key table.
void startUp();

}  // namespace program
