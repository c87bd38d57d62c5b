// What the trace tells of the X11 backend: the spare keycodes bound and given back, and the
// requests the server refused.
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <X11/extensions/XTest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/trace.h"
#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/held_x11.h"
#include "scratch_folder.h"

namespace {

class TraceX11Test : public X11Test {};

// The events of the trace, without the time and process id that start each line, and with
// durations and keycodes, which vary from run to run, as K.
std::vector<std::string> events(const std::filesystem::path& path) {
    static const std::regex stamp(R"(^\S+Z \d+ )");
    static const std::regex varying(R"(( ms=)\d+\.\d|( keycode=)\d+)");
    std::ifstream in(path);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);) {
        line = std::regex_replace(line, stamp, "");
        result.push_back(std::regex_replace(line, varying, "$1$2K"));
    }
    return result;
}

TEST_F(TraceX11Test, ASpareBindingAndItsRestoringAreTracedWithoutTheText) {
    struct Case {
        std::optional<std::string> showText;
        std::vector<std::string> events;
    };
    const std::string opened = "x11 events display " + server_->display() + " opened";
    const Case cases[] = {
        {std::nullopt,
         {"start version=0.1.0 one-shot", opened, "x11 spare bound keycode=K level=1",
          "request cmd=type id=0 ms=K", "exit status=0", "x11 spare restored keycode=K"}},
        {"1",
         {"start version=0.1.0 one-shot text shown", opened,
          "x11 spare bound keycode=K level=1 keysym=U+1E9E",
          "request cmd=type id=0 ms=K text=\"aẞ\"", "exit status=0",
          "x11 spare restored keycode=K"}},
    };
    for (const Case& c : cases) {
        support::ScratchFolder scratch;
        support::EnvironmentChanges environment = support::onDisplay(server_->display());
        environment["INPUT_HELPER_TRACE"] = (scratch / "trace").string();
        environment["INPUT_HELPER_TRACE_TEXT"] = c.showText;
        const support::Run run = support::runToEnd({HELPER_PATH, "type", "aẞ"}, "", environment);
        EXPECT_EQ(run.out, "{\"id\":0,\"ok\":true}\n");
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
        EXPECT_EQ(events(scratch / "trace"), c.events);
    }
}

TEST_F(TraceX11Test, AFailedRequestIsNamedWithItsCodes) {
    // The source lives until the process exits and cleans up then, so the server must outlive
    // it: handlers run in reverse order of registration.
    static std::unique_ptr<support::XServer> kept;
    kept = std::move(server_);
    std::atexit([] { kept.reset(); });
    support::ScratchFolder scratch;
    ASSERT_TRUE(platform::startTrace(scratch / "trace", false));
    setenv("DISPLAY", kept->display().c_str(), 1);
    auto* source = static_cast<platform::x11::EventSource*>(platform::createEventSource());
    ASSERT_NE(source, nullptr);
    int xtest = 0, event = 0, error = 0;
    ASSERT_TRUE(XQueryExtension(display_, "XTEST", &xtest, &event, &error));

    // No keycode is 0: the server refuses the fake key event.
    platform::x11::releaseKey(*source, 0);
    XSync(source->display, False);
    platform::stopTrace();
    const std::vector<std::string> want = {
        "x11 events display " + kept->display() + " opened",
        "x11 error request=XTestFakeInput(" + std::to_string(xtest) + ".2) code=BadValue value=0x0",
    };
    EXPECT_EQ(events(scratch / "trace"), want);
}

}  // namespace
