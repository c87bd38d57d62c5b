// Text outside the keyboard layout, through the session's IBus: an input-method engine of the
// helper's own, made the engine of the focused input context for the text it commits, and the
// user's engine given back after. The daemon drops the global engine when the helper's component
// goes, at the helper's end: a record in the runtime folder names the user's engine from the
// component's registration to the helper's end, so that a helper killed meanwhile is mended by
// the next one.
//
// Several helpers run on one session, one for each application that drives one: each engine is
// named for its process, the place is taken in turn under a lock the records' folder holds, a
// helper stands in for the engine another helper stood in for, and leaves the place to a helper
// that took it, taking it back for its next commit.
#pragma once

#include <string_view>

namespace platform::ibus {

// Whether an IBus daemon serves the session and took the helper's engine.
bool available();

// Puts the helper's engine in the user's engine's place, if it is not there yet; false when it
// cannot take it (no daemon, no engine of the user's to stand in for), or when no application's
// input context has the focus, where a commit would reach nobody.
bool standIn();

// Commits `utf8` to the focused input context through the helper's engine, which stands in
// first; answers whether the daemon took the text for an application's context.
bool commitText(std::string_view utf8);

// Waits until the last commit has landed in the application, as the focused context tells it
// (landing_ibus.h), at most until its patience from the commit is over; false when no sign came,
// after which the context is not waited for until its focus comes anew. Commits wait so
// themselves; keys sent between two commits wait so first.
bool waitForCommitLanded();

// The key events the helper's engine has been asked about. While it stands in, every key on its
// way to an application passes it first, and has left for the application once it is counted:
// the keys the helper sends between two commits are waited for this way, so that nothing
// overtakes anything. Read before keys leave: the context's cursor no longer counts commits.
uint64_t keysSeen();
bool waitForKeysSeen(uint64_t count);

// Gives the user's engine back when the helper's stands in its place. The helper's stays through
// a run of commits and goes once none has come for `idleGiveBack`, or at once when this is called.
void giveBackEngine();

// At the end of the helper: the user's engine back, and back again once the daemon has dropped it
// with the helper's component, which goes with the helper's connection; then the record goes.
void leave();

// At the start of the helper: gives back the engines that killed helpers' records name.
void mendLeftBehind();

}  // namespace platform::ibus
