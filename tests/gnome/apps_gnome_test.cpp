// The application commands on GNOME Shell: the running applications and the active one from the
// accessibility bus, named after their desktop entries; trust, which mutter's remote desktop
// gives without asking; and the secure focus.
#include "gnome_fixture.h"

namespace {

class AppsGnomeTest : public GnomeTest {};

TEST_F(AppsGnomeTest, ListsTheApplicationsAndTellsTrustAndTheSecureFocus) {
    expectApplicationsTrustAndSecureFocus();
}

}  // namespace
