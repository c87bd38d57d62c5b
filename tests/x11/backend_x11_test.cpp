// The backend's own operations on a private server, for what the protocol cannot carry: UTF-16
// strings whose surrogates are unpaired (a JSON text never holds one).
// The fixture brings GoogleTest, which must come before Xlib and its macros.
// clang-format off
#include "x11_fixture.h"
// clang-format on
#include <cstdlib>

#include "platform/events.h"
#include "text_window.h"

namespace {

class BackendX11Test : public X11Test {};

void typeDownAndUp(platform::EventSource* source, const std::u16string& units) {
    for (bool down : {true, false}) {
        platform::Event* event = platform::createKeyboardEvent(source, 0, down);
        ASSERT_NE(event, nullptr);
        platform::setUnicodeString(event, units.data(), units.size());
        platform::postEvent(event);
        platform::releaseEvent(event);
    }
}

// A pair is one character only within one string: the typing rules never split one between two
// events, and halves in two strings are each unpaired.
TEST_F(BackendX11Test, SurrogatesPairWithinAStringAndUnpairedOnesAreDropped) {
    struct Case {
        std::vector<std::u16string> strings;
        std::string want;
    };
    const Case cases[] = {
        {{u"h\xD83D\xDE00i"}, "h\U0001F600i"},
        {{u"ab\xD83D",
          u"\xDE00"
          u"c"},
         "abc"},
        {{u"ab\xD83D", u"c"}, "abc"},
        {{u"\xDE00"
          u"d"},
         "d"},
        {{u"e\xD83D\xD83D\xDE00"}, "e\U0001F600"},
        {{u"f\xDE00\xD83D"}, "f"},
        {{u"g"}, "g"},  // nothing of the case before is kept
    };
    const std::string display = server_->display();
    // The source lives until the process exits and cleans up then, so the server must outlive
    // it: handlers run in reverse order of registration.
    static std::unique_ptr<support::XServer> kept;
    kept = std::move(server_);
    std::atexit([] { kept.reset(); });
    setenv("DISPLAY", display.c_str(), 1);
    platform::EventSource* source = platform::createEventSource();
    ASSERT_NE(source, nullptr);
    TextWindow window{display};
    ASSERT_TRUE(window.ready());
    for (const Case& c : cases) {
        const std::size_t start = window.text().size();
        for (const std::u16string& units : c.strings) typeDownAndUp(source, units);
        window.settle();
        EXPECT_EQ(window.text().substr(start), c.want);
    }
}

}  // namespace
