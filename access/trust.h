// Whether the helper is trusted to post input and read other applications' interfaces.
#pragma once

namespace accessibility {

bool isTrusted();
// Lets the system prompt the user when trust is missing; answers the trust at that moment.
bool isTrustedAfterPrompt();

}  // namespace accessibility
