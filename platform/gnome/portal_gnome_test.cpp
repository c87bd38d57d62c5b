#include "platform/gnome/portal_gnome.h"

#include <gtest/gtest.h>

namespace platform::gnome {
namespace {

// The request's object comes from the caller's unique name, which the portal spells without its
// colon and with underscores for dots, then the caller's token.
TEST(PortalRequestPath, FollowsTheCallersUniqueName) {
    const struct {
        const char* sender;
        const char* token;
        const char* path;
    } cases[] = {
        {":1.23", "t1", "/org/freedesktop/portal/desktop/request/1_23/t1"},
        {":1.2.3", "input_helper_7_2",
         "/org/freedesktop/portal/desktop/request/1_2_3/input_helper_7_2"},
        {":12.345", "x", "/org/freedesktop/portal/desktop/request/12_345/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(portalRequestPath(c.sender, c.token), c.path) << c.sender;
}

}  // namespace
}  // namespace platform::gnome
