#include "program/one_shot.h"

#include <cstdio>
#include <optional>
#include <string>

#include "protocol/commands.h"
#include "protocol/reply.h"

namespace program {

int runOnce(nlohmann::json request, bool pretty) {
    const nlohmann::json reply = protocol::handleRequest(std::move(request));
    std::optional<std::string> line = protocol::serializeReply(reply);
    if (!line) return 1;
    // Read back from the line rather than dumped from the reply, so that people see exactly
    // the values the line holds.
    if (pretty) line = nlohmann::json::parse(*line).dump(2);
    line->push_back('\n');
    const bool written = std::fwrite(line->data(), 1, line->size(), stdout) == line->size() &&
                         std::fflush(stdout) == 0;
    return written && reply["ok"] == true ? 0 : 1;
}

}  // namespace program
