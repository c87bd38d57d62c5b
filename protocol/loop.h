// The request loop: one reply for each request line, in order.
#pragma once

#include <cstdio>

namespace protocol {

// Answers request lines from `in` until end of input, or until standard output can no longer be
// written (the parent has gone). Answers the process's exit status.
int runLoop(std::FILE* in);

}  // namespace protocol
