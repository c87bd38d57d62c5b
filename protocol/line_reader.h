// Reading request lines from a descriptor, into one buffer that is reused from line to line.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace protocol {

struct LineReader {
    int fd;
    char* data = nullptr;
    std::size_t capacity = 0;
    std::size_t start = 0;  // the unread bytes are [start, end)
    std::size_t end = 0;
    bool ended = false;

    explicit LineReader(int from) : fd(from) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();
};

// The next line, without its line feed and a carriage return right before it; a last line
// without a line feed counts too. Nothing at end of input. The line stays valid until the next
// call.
std::optional<std::string_view> readLine(LineReader& reader);

// Gives back a buffer that a long line made large.
void shrinkBuffer(LineReader& reader);

}  // namespace protocol
