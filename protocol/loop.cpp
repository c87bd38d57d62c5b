#include "protocol/loop.h"

#include <unistd.h>

#include <cerrno>

#include "platform/memory.h"
#include "protocol/commands.h"
#include "protocol/line_reader.h"
#include "protocol/reply.h"
#include "protocol/request.h"

namespace protocol {

namespace {

// Past this size a line or its reply may have left the allocator holding far more memory than
// the helper needs between requests (a deep tree takes dozens of bytes per byte of its line);
// it is given back after such a line.
constexpr std::size_t largeLine = 64 * 1024;

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void answerLine(std::string_view line, std::string& out) {
    std::optional<nlohmann::json> request = parseRequest(line);
    if (!request) return;
    const std::optional<std::string> reply = serializeReply(handleRequest(std::move(*request)));
    if (!reply) return;
    out += *reply;
    out += '\n';
}

int runLoop(int in, int out) {
    LineReader lines{in};
    std::string reply;
    while (const std::optional<std::string_view> line = readLine(lines)) {
        reply.clear();
        answerLine(*line, reply);
        // One write per reply, straight to the descriptor: its failure is seen at once, where a
        // stream would report the bytes as taken and only set its error flag.
        if (!reply.empty() && !writeAll(out, reply)) return 0;
        if (line->size() > largeLine || reply.capacity() > largeLine) {
            shrinkBuffer(lines);
            std::string().swap(reply);
            platform::releaseFreeMemory();
        }
    }
    return 0;
}

}  // namespace protocol
