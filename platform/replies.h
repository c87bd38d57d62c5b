// The other end of the helper's replies: whoever reads standard output, the parent as a rule.
#pragma once

namespace platform {

// Whether the reader of the replies has gone: standard output reports an error or a hang-up (a
// pipe whose reading end was closed, a socket whose peer went away). Answers at once, without
// writing or waiting. A parent that has only closed the helper's input has not gone.
bool replyReaderGone();

}  // namespace platform
