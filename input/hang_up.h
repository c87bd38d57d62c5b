// Stopping a long command once nobody is left to receive its reply.
#pragma once

namespace input {

// Asked between the chunks of "type", the steps of "drag" and the clicks of "click": whether the
// reader of the replies has gone, in which case the command stops there, lets go of what it
// holds and returns; the reply that follows cannot be written, which ends the helper. The stop
// is traced.
bool parentHungUp();

}  // namespace input
