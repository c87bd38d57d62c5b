// The fast road for the shape every parent sends: one object of plain keys whose values are
// texts without escapes, integers, plain reals, true, false or null.
#pragma once

#include <string_view>

#include "protocol/request_view.h"

namespace protocol {

// Reads such a line straight into `view`, without building a tree or copying a text. Answers
// false for every other line, which the full decoder then reads (or drops): escapes, nesting,
// integers beyond 18 digits, reals a double cannot hold, a byte-order mark, and every line that
// is not JSON. What it answers true for, the full decoder reads as the same values.
bool readFlatRequest(std::string_view line, RequestView& view);

}  // namespace protocol
