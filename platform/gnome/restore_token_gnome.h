// The portal's restore token, kept between runs in the user's state folder so that the portal
// can start the next session without asking again. The token stands for the user's consent:
// only the user may read it (mode 0600), and it is written whole or not at all.
#pragma once

#include <optional>
#include <string>

namespace platform::gnome {

// $XDG_STATE_HOME/input-helper/portal-restore-token, ~/.local/state for an unset or relative
// XDG_STATE_HOME; empty when neither is known.
std::string restoreTokenPath();

// The kept token; nothing when there is none or the file holds no token.
std::optional<std::string> keptRestoreToken(const std::string& path);
// Replaces the kept token under a temporary name renamed over it; false when it could not.
bool keepRestoreToken(const std::string& path, const std::string& token);
void dropRestoreToken(const std::string& path);

}  // namespace platform::gnome
