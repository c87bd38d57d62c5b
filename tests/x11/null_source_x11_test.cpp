// A server without XTEST gives the helper no event source, and a server that goes away takes
// it: the helper answers every command as it does with no display at all, and posts nothing;
// only a text that was to be typed into the server gone is answered as lost.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <cstdlib>

#include "scratch_folder.h"

namespace {

TEST(NullSourceX11Test, WithoutXTestEveryCommandIsAnsweredAndNothingPosted) {
    if (!support::XServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    support::XServer server{{"-extension", "XTEST"}};
    ASSERT_TRUE(server.running());
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    auto pointer = [&] {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
        return std::make_pair(x, y);
    };
    const auto before = pointer();
    support::ChildProcess helper{{HELPER_PATH}, support::onDisplay(server.display())};
    struct Case {
        std::string request;
        std::string want;
    };
    const Case cases[] = {
        {R"({"id":1,"cmd":"perms"})", R"({"accessibility":false,"id":1,"ok":true})"},
        {R"({"id":2,"cmd":"promptAccessibility"})", R"({"accessibility":false,"id":2,"ok":true})"},
        {R"({"id":3,"cmd":"click","x":5,"y":5,"count":2})", R"({"id":3,"ok":true})"},
        {R"({"id":4,"cmd":"type","text":"a\u0416"})", R"({"id":4,"ok":true})"},
        {R"({"id":5,"cmd":"key","keys":"cmd+a"})", R"({"id":5,"ok":true})"},
        {R"({"id":6,"cmd":"scroll","dy":3})", R"({"id":6,"ok":true})"},
    };
    for (const Case& c : cases) EXPECT_EQ(helper.ask(c.request), c.want);
    EXPECT_EQ(helper.finish(), 0);
    EXPECT_EQ(pointer(), before);
    XCloseDisplay(display);
}

TEST(NullSourceX11Test, AfterTheServerGoesOnlyTypeTellsOfTheLoss) {
    if (!support::XServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    auto server = std::make_unique<support::XServer>();
    ASSERT_TRUE(server->running());
    support::ChildProcess helper{{HELPER_PATH}, support::onDisplay(server->display())};
    EXPECT_EQ(helper.ask(R"({"id":1,"cmd":"type","text":"a\u0416"})"), R"({"id":1,"ok":true})");
    server.reset();
    struct Case {
        std::string request;
        std::string want;
    };
    const Case cases[] = {
        {R"({"id":2,"cmd":"click","x":5,"y":5})", R"({"id":2,"ok":true})"},
        {R"({"id":3,"cmd":"type","text":"b\u0417"})",
         R"({"error":"text could not be typed","id":3,"ok":false})"},
        {R"({"id":4,"cmd":"scroll","dy":100000})", R"({"id":4,"ok":true})"},
        {R"({"id":5,"cmd":"perms"})", R"({"accessibility":false,"id":5,"ok":true})"},
    };
    for (const Case& c : cases) EXPECT_EQ(helper.ask(c.request), c.want);
    EXPECT_EQ(helper.finish(), 0);
}

// A server that refuses the helper's connection: Xlib says why on standard error, which must
// not reach the parent.
TEST(NullSourceX11Test, ARefusedConnectionLeavesStandardErrorEmpty) {
    if (!support::XServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    const support::ScratchFolder folder;
    const std::string cookie = folder / "cookie";
    ASSERT_EQ(std::system(("xauth -q -f " + cookie +
                           " add :0 . 00112233445566778899aabbccddeeff 2>/dev/null")
                              .c_str()),
              0);
    support::XServer server{{"-auth", cookie}};
    ASSERT_TRUE(server.running());
    const support::Run run =
        support::runToEnd({HELPER_PATH},
                          R"({"id":1,"cmd":"perms"})"
                          "\n"
                          R"({"id":2,"cmd":"apps"})"
                          "\n"
                          R"({"id":3,"cmd":"secureFocus"})"
                          "\n",
                          {{"DISPLAY", server.display()}, {"XAUTHORITY", folder / "none"}});
    EXPECT_EQ(run.out,
              "{\"accessibility\":false,\"id\":1,\"ok\":true}\n"
              "{\"apps\":[],\"id\":2,\"ok\":true}\n"
              "{\"id\":3,\"ok\":true,\"secure\":false}\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
