// Whether the helper is trusted to post input and read other applications' interfaces.
#pragma once

bool isTrusted();
// Lets the system prompt the user when trust is missing; answers the trust at that moment.
bool isTrustedAfterPrompt();
