#include "platform/parent.h"

namespace platform {

// Not yet on macOS: there the helper still ends at the end of its input, or when a reply can no
// longer be written.
void endWhenParentIsGone() {}

}  // namespace platform
