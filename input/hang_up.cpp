#include "input/hang_up.h"

#include "platform/replies.h"
#include "platform/trace.h"

namespace input {

bool parentHungUp() {
    if (!platform::replyReaderGone()) return false;
    if (platform::tracing()) platform::trace("input stopped: the reader of the replies has gone");
    return true;
}

}  // namespace input
