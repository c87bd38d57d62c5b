#include "protocol/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace protocol {

namespace {

constexpr std::size_t usualCapacity = 64 * 1024;

void reallocate(LineReader& r, std::size_t capacity) {
    // realloc rather than a vector: growing a large buffer remaps its pages without copying them
    // or touching the new ones.
    void* grown = std::realloc(r.data, capacity);
    if (!grown) throw std::bad_alloc();
    r.data = static_cast<char*>(grown);
    r.capacity = capacity;
}

// Moves the unread bytes to the front, and makes room for more when the buffer is full.
void makeRoom(LineReader& r) {
    if (r.start != 0) {
        std::memmove(r.data, r.data + r.start, r.end - r.start);
        r.end -= r.start;
        r.start = 0;
    }
    if (r.end == r.capacity) reallocate(r, r.capacity == 0 ? usualCapacity : r.capacity * 2);
}

}  // namespace

LineReader::~LineReader() { std::free(data); }

std::optional<std::string_view> readLine(LineReader& r) {
    std::size_t searched = r.start;  // bytes before this hold no line feed
    for (;;) {
        const void* found =
            searched < r.end ? std::memchr(r.data + searched, '\n', r.end - searched) : nullptr;
        if (found) {
            const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - r.data);
            std::string_view line{r.data + r.start, lf - r.start};
            r.start = lf + 1;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            return line;
        }
        if (r.ended) {
            if (r.start == r.end) return std::nullopt;
            const std::string_view line{r.data + r.start, r.end - r.start};
            r.start = r.end;
            return line;
        }
        searched = r.end - r.start;
        if (r.end == r.capacity || r.start == r.end) makeRoom(r);
        searched += r.start;
        const ssize_t got = ::read(r.fd, r.data + r.end, r.capacity - r.end);
        if (got > 0) {
            r.end += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            r.ended = true;  // end of input; a read error ends it too
        }
    }
}

void shrinkBuffer(LineReader& r) {
    const std::size_t unread = r.end - r.start;
    if (r.capacity <= usualCapacity || unread > usualCapacity) return;
    std::memmove(r.data, r.data + r.start, unread);
    r.start = 0;
    r.end = unread;
    reallocate(r, usualCapacity);
}

}  // namespace protocol
