#include "access/trust.h"

#include "platform/accessibility.h"

namespace accessibility {

bool isTrusted() { return platform::isProcessTrusted(); }
bool isTrustedAfterPrompt() { return platform::isProcessTrustedWithPrompt(); }

}  // namespace accessibility
