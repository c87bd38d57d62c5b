// The reader of the replies on Windows. The writing end of an anonymous pipe cannot ask whether
// its reader is still there: PeekNamedPipe wants read access, which that end lacks, and a write
// of no bytes may wait on a full pipe. So the helper learns of a reader gone only when a reply
// cannot be written, and a long command runs to its end first.
#include "platform/replies.h"

namespace platform {

bool replyReaderGone() { return false; }

}  // namespace platform
