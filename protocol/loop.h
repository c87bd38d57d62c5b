// Start-up and the request loop.
#pragma once

#include <cstdio>

// Line-buffers standard output, creates the event source and builds the key table.
void startUp();

// Answers request lines from `in` until end of input, or until standard output can no longer be
// written (the parent has gone). Answers the process's exit status.
int runLoop(std::FILE* in);
