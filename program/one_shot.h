// One request from the command line, answered through the same table as a request line.
#pragma once

#include <nlohmann/json.hpp>

namespace program {

// Performs the request, writes its reply as one line (indented over several when `pretty`) and
// answers the exit status: 0 for an "ok" reply, 1 for an error reply or one that cannot be
// written.
int runOnce(const nlohmann::json& request, bool pretty);

}  // namespace program
