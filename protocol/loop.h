// The request loop: one reply for each request line, in order.
#pragma once

#include <string>
#include <string_view>

namespace protocol {

// Performs the request a line holds and appends its reply line, line feed included, to `out`.
// Appends nothing for a line that is not a request object, or whose reply cannot be written.
void answerLine(std::string_view line, std::string& out);

// Answers request lines from descriptor `in` on descriptor `out` until end of input, or until a
// reply cannot be written there (the parent has gone): nothing is performed after that.
// Answers the process's exit status.
int runLoop(int in, int out);

}  // namespace protocol
