#include "protocol/loop.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "protocol/commands.h"
#include "protocol/reply.h"
#include "protocol/request.h"

namespace protocol {

namespace {

struct Line {
    char* data = nullptr;
    std::size_t capacity = 0;
    ~Line() { std::free(data); }
};

}  // namespace

int runLoop(std::FILE* in) {
    Line buffer;
    for (;;) {
        const ssize_t read = ::getline(&buffer.data, &buffer.capacity, in);
        if (read < 0) return 0;
        std::string_view line{buffer.data, static_cast<std::size_t>(read)};
        if (!line.empty() && line.back() == '\n') {
            line.remove_suffix(1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        }
        std::optional<nlohmann::json> request = parseRequest(line);
        if (!request) continue;
        if (!reply(handleRequest(std::move(*request)))) return 0;
    }
}

}  // namespace protocol
