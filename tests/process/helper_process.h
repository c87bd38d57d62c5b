// Runs the built helper as a child, the way the parent application does: requests on its stdin,
// replies read from its stdout.
#pragma once

#include <string>

struct HelperRun {
    std::string out;
    std::string err;
    int status = -1;  // the raw wait status
};

// Writes `input`, closes the helper's stdin and collects everything until the helper ends.
HelperRun runHelper(const std::string& input);

// Closes the reading end of the helper's stdout first, then writes `input`: the helper must end
// on its own. Answers the wait status.
int runHelperWithClosedOutput(const std::string& input);
