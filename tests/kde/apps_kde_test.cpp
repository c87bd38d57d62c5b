// The application commands on KWin: the running applications and the active one from the
// accessibility bus, named after their desktop entries; trust, which KWin's fake input gives the
// helper its desktop entry names; and the secure focus.
#include "kde_fixture.h"

namespace {

class AppsKdeTest : public KdeTest {};

TEST_F(AppsKdeTest, ListsTheApplicationsAndTellsTrustAndTheSecureFocus) {
    expectApplicationsTrustAndSecureFocus();
}

}  // namespace
