// The two roads a line can take: the flat view straight from the line, and the full decoder's
// tree, its view and the writer. For every line both give the same reply bytes, or both drop
// it, and both make the same platform calls.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "answer_line.h"
#include "fake.h"
#include "protocol/loop.h"

using namespace protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    resetFake();
    std::string fast;
    answerLine(line, fast);
    const std::vector<std::string> fastCalls = fake.log;

    resetFake();
    std::string full;
    support::answerThroughTheTree(line, full);
    if (fast != full || fastCalls != fake.log) std::abort();
    return 0;
}
