// Every input the helper sends goes through here, which keeps account of the keys and buttons
// it leaves down, so that none stays down when the helper ends: at exit, when its console
// closes, or on Ctrl+C or Ctrl+Break.
#pragma once

#include <windows.h>

#include <vector>

namespace platform::windows {

// Sends the inputs in one SendInput call; false when the system took fewer than all (input to
// a window of higher integrity, a desktop that is not the user's).
bool sendInputs(const std::vector<INPUT>& inputs);

// Lets go of everything the helper holds down; from the end of the process on, nothing more is
// sent.
void releaseHeld(bool ending);

// Registers the release for the process's exit and for its console's control events.
void releaseHeldAtEnd();

}  // namespace platform::windows
