// Accessibility on X11. Without an event connection there is nothing to trust.
#include "access/accessibility.h"

namespace platform {

bool isProcessTrusted() { return false; }
bool isProcessTrustedWithPrompt() { return false; }

}  // namespace platform
