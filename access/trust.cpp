#include "access/trust.h"

#include "access/accessibility.h"

bool isTrusted() { return platform::isProcessTrusted(); }
bool isTrustedAfterPrompt() { return platform::isProcessTrustedWithPrompt(); }
