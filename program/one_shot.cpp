#include "program/one_shot.h"

#include <cstdio>
#include <string>

#include "protocol/loop.h"

namespace program {

int runOnce(const nlohmann::json& request, bool pretty) {
    // As the line a parent would write, answered by the same road every request line takes.
    std::string reply;
    protocol::answerLine(request.dump(), reply);
    if (reply.empty()) return 1;
    const nlohmann::json written = nlohmann::json::parse(reply);
    if (pretty) reply = written.dump(2) + "\n";
    const bool shown = std::fwrite(reply.data(), 1, reply.size(), stdout) == reply.size() &&
                       std::fflush(stdout) == 0;
    return shown && written["ok"] == true ? 0 : 1;
}

}  // namespace program
