// Whether anyone is left at the other end of the line protocol.
#pragma once

namespace platform {

// Watches, on a thread of its own, the helper's standard input and output; once no one writes
// to the one and no one reads the other, the parent is gone (it exited, crashed or was killed,
// or closed both), and the helper ends as at the end of its input, with status 0, after letting
// go of what it holds. Until then a long command in progress would run to its end for no one.
// Ends of another kind than pipes and sockets (a terminal, a file) are never taken as gone.
void endWhenParentIsGone();

}  // namespace platform
