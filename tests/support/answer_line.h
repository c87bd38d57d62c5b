// Request lines answered in-process, on the recording fake, by the helper's own request code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/commands.h"
#include "protocol/loop.h"
#include "protocol/reply.h"
#include "protocol/request.h"
#include "protocol/request_view.h"

namespace support {

// The reply line the helper writes for `line`, without its line feed; "(no reply)" when it
// writes none (a line that is not a request object, or a reply that cannot be written).
inline std::string replyTo(std::string_view line) {
    std::string reply;
    protocol::answerLine(line, reply);
    if (reply.empty()) return "(no reply)";
    if (reply.back() == '\n') reply.pop_back();
    return reply;
}

// What the full decoder's road gives `line`, line feed included: the tree, its view, the
// command, the writer. The road every line took before the flat view, and the one the flat view
// must agree with; appends nothing where the decoder drops the line.
inline void answerThroughTheTree(std::string_view line, std::string& out) {
    const std::optional<nlohmann::json> request = protocol::parseRequest(line);
    if (!request) return;
    const protocol::RequestView view = protocol::viewOf(*request);
    if (protocol::writeReply(view[protocol::Key::id], protocol::performRequest(view), out)) {
        out += '\n';
    }
}

// A whole tree as the reply writer writes an echoed "id"; nothing when it cannot be written.
inline std::optional<std::string> serializeReply(const nlohmann::json& tree) {
    protocol::Value value;
    value.kind = protocol::Value::Kind::tree;
    value.tree = &tree;
    std::string out;
    if (!protocol::writeValue(out, value)) return std::nullopt;
    return out;
}

}  // namespace support
