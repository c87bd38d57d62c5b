#include "protocol/loop.h"

#include <unistd.h>

#include <cerrno>

#include "platform/memory.h"
#include "protocol/commands.h"
#include "protocol/flat_request.h"
#include "protocol/line_reader.h"
#include "protocol/reply.h"
#include "protocol/request.h"

namespace protocol {

namespace {

// Past this size a line or its reply may have left the allocator holding far more memory than
// the helper needs between requests (a deep tree takes dozens of bytes per byte of its line);
// it is given back after such a line.
constexpr std::size_t largeLine = 64 * 1024;

void answer(const RequestView& request, std::string& out) {
    if (writeReply(request[Key::id], performRequest(request), out)) out += '\n';
}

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
    // Most replies are shorter than their request; an echoed "id" is about as long. Room for it
    // up front spares the copies of growing a large reply.
    out.reserve(out.size() + line.size() + 128);
    RequestView request;
    if (readFlatRequest(line, request)) return answer(request, out);
    // Everything else goes to the full decoder, which reads any JSON or drops the line.
    const std::optional<nlohmann::json> object = parseRequest(line);
    if (object) answer(viewOf(*object), out);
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
