/*
 * Gives each test an X server of its own, starts child processes on that server's display, and
 * reads pointer, key and root-window state through a separate Xlib connection. SetUp has to
 * succeed before the other methods are called, since they use server_ and display_ unchecked.
 * Requests to a child go through ask, and perform and askProbe parse the reply as JSON.
 */
#include "x11_fixture.h"

#include <algorithm>

#include "start_again.h"

void X11Test::SetUp() {
    if (!support::XServer::available()) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<support::XServer>();
    ASSERT_TRUE(server_->running());
    display_ = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(display_, nullptr);
}

// GoogleTest calls this after a skipped or failed SetUp too, so either member may still be null.
// The connection is closed before the server goes, because Xlib by default ends the process when
// it finds its server gone.
void X11Test::TearDown() {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    server_.reset();
}

std::unique_ptr<support::ChildProcess> X11Test::startHelper() {
    auto helper = std::make_unique<support::ChildProcess>(std::vector<std::string>{HELPER_PATH},
                                                          support::onDisplay(server_->display()));
    EXPECT_TRUE(helper->started());
    // The first answer means start-up, with its clean-up of leftovers, is over.
    EXPECT_EQ(helper->ask(R"({"id":1,"cmd":"ping"})"), R"({"id":1,"ok":true,"version":1})");
    return helper;
}

void X11Test::perform(support::ChildProcess& helper, nlohmann::json request) {
    // Overwrites any id the caller gave, so the whole reply can be compared with one fixed object;
    // an extra field in it fails the test.
    request["id"] = 9;
    const auto reply = helper.ask(request.dump());
    ASSERT_TRUE(reply.has_value()) << request.dump();
    EXPECT_EQ(nlohmann::json::parse(*reply), (nlohmann::json{{"id", 9}, {"ok", true}}));
}

std::unique_ptr<support::ChildProcess> X11Test::startProbe() {
    std::unique_ptr<support::ChildProcess> probe;
    const bool up = support::startAgainUntilUp("the GTK probe", [&] {
        // When the lambda runs again, the new child is constructed before the assignment destroys
        // the previous one.
        probe = std::make_unique<support::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", GTK_PROBE_PATH},
            support::onDisplay(server_->display()));
        return probe->readLine() == R"("ready")";
    });
    EXPECT_TRUE(up) << "the GTK probe never said it was ready";
    return probe;
}

nlohmann::json X11Test::askProbe(support::ChildProcess& probe, const std::string& command) {
    const auto line = probe.ask(command);
    // No reply becomes JSON null; a reply that is not JSON makes parse throw.
    if (!line) return nullptr;
    return nlohmann::json::parse(*line);
}

std::pair<int, int> X11Test::pointer() {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

unsigned X11Test::buttons() {
    Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
    return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

std::vector<int> X11Test::keysDown() {
    char bits[32];
    XQueryKeymap(display_, bits);
    std::vector<int> down;
    for (int keycode = 0; keycode < 256; ++keycode) {
        // One bit per keycode, lowest bit first: keycode 38 is bit 6 of byte 4.
        if (bits[keycode / 8] & (1 << (keycode % 8))) down.push_back(keycode);
    }
    return down;
}

std::string X11Test::keymap() {
    const support::Run dump =
        support::runToEnd({"/usr/bin/xkbcomp", "-xkb", server_->display(), "-"}, "",
                          support::onDisplay(server_->display()));
    EXPECT_EQ(dump.status, 0) << "xkbcomp";
    return dump.out;
}

bool X11Test::rootHas(const char* property) {
    int count = 0;
    Atom* atoms = XListProperties(display_, DefaultRootWindow(display_), &count);
    // False creates a missing atom, so an unknown name still gives a valid atom that is merely
    // absent from the list. A null list comes with count 0 and searches as empty.
    const Atom wanted = XInternAtom(display_, property, False);
    const bool found = std::find(atoms, atoms + count, wanted) != atoms + count;
    if (atoms) XFree(atoms);
    return found;
}
