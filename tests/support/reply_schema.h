// Holds what the helper wrote against the protocol's JSON Schema (schema/), through the checker
// beside this file.
#pragma once

#include <string>

namespace support {

// The lines of `output` that are not replies the schema allows, each with the reason; empty
// when every line is one. Empty too in a build that has no checker (see tests/CMakeLists.txt).
std::string outsideSchema(const std::string& output);

}  // namespace support
