#include <gtest/gtest.h>

#include "platform/workspace.h"

namespace {

TEST(LastPathComponentWithoutExtension, BehavesAsAFileUrlDoes) {
    struct Case {
        const char* path;
        const char* want;
    };
    const Case cases[] = {
        {"/Applications/Foo.app", "Foo"},
        {"/Applications/Foo.app/", "Foo"},
        {"/Applications/Foo.app//", "Foo"},
        {"/x/a.b.app", "a.b"},
        {"/x/My App.app", "My App"},
        {"/x/Foo", "Foo"},
        {"/x/.app", ".app"},
        {"/x/Foo.", "Foo"},
        {"/usr/share/applications/org.gnome.gedit.desktop", "org.gnome.gedit"},
        {"Foo.app", "Foo"},
        {"/", "/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::lastPathComponentWithoutExtension(platform::Url{c.path}), c.want);
    }
}

TEST(FileUrlWithPath, KeepsThePath) {
    EXPECT_EQ(platform::fileUrlWithPath("/Applications/Foo.app").path, "/Applications/Foo.app");
}

}  // namespace
