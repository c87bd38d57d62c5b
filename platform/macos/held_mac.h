// What the helper holds down on macOS (modifier keys of a modified click or drag, mouse
// buttons), noted as events are posted, so that a termination signal in the middle of an action
// lets go of it rather than leave the user's keyboard or pointer stuck.
#pragma once

#import <ApplicationServices/ApplicationServices.h>

namespace platform {

// Notes what a posted event presses or releases.
void noteHeld(CGEventRef event);

// Installs, once, the handlers of SIGTERM, SIGINT and SIGHUP that post the releases of whatever
// is held and then end the process by the same signal.
void releaseHeldOnTermination(CGEventSourceRef source);

}  // namespace platform
