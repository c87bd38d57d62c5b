/*
 * Sends whole request lines down the road the helper uses and compares the reply byte for byte, so
 * key order, escaping and number format are checked along with the values. Behind the commands
 * stands a fake platform: a test sets its fields to stage a situation, then reads its log to see
 * which platform calls were made and in what order. The fake is global, so the fixture resets it
 * before each test, and loops whose cases depend on a fresh log or their own set-up reset it again
 * per case.
 */
#include "protocol/commands.h"

#include <gtest/gtest.h>

#include "answer_line.h"
#include "expect.h"

namespace protocol {

namespace {

// The reply line a request line gets, as the helper writes it.
std::string answer(const std::string& line) { return support::replyTo(line); }

class CommandsTest : public testing::Test {
protected:
    // Without this, calls logged and values set by one test would leak into the next, and the
    // checks for an empty log would depend on test order.
    void SetUp() override { resetFake(); }
};

// Ids are echoed as JSON of the same kind, never turned into text. The slash comes back escaped,
// as in every text of a reply, and 12345678901234567890 keeps all its digits although it is above
// the signed 64-bit maximum of 9223372036854775807.
TEST_F(CommandsTest, EchoesTheIdOfEveryKind) {
    struct Case {
        const char* id;
        const char* echoed;
    };
    const Case cases[] = {
        {nullptr, "0"},  // absent
        {"null", "null"},
        {"7", "7"},
        {"-2.5", "-2.5"},
        {"\"a/b\\nc\"", "\"a\\/b\\nc\""},
        {"true", "true"},
        {"[1,[2,{}]]", "[1,[2,{}]]"},
        {"{\"k\":\"v\",\"n\":{\"m\":null}}", "{\"k\":\"v\",\"n\":{\"m\":null}}"},
        {"12345678901234567890", "12345678901234567890"},
    };
    for (const Case& c : cases) {
        // A null pointer leaves the field out and the text "null" sends a JSON null; the two
        // differ in the reply, 0 against null.
        const std::string id = c.id ? std::string(",\"id\":") + c.id : "";
        EXPECT_EQ(answer("{\"cmd\":\"ping\"" + id + "}"),
                  std::string("{\"id\":") + c.echoed + ",\"ok\":true,\"version\":1}")
            << (c.id ? c.id : "absent");
    }
}

// Case, surrounding blanks and the type of the field all count: "Ping", "ping " and the number 7
// each miss the table. The last line adds a text x and a list y, which must not change the error.
TEST_F(CommandsTest, OnlyExactCommandNamesAreCommands) {
    const char* lines[] = {
        R"({})",
        R"({"id":3,"cmd":7})",
        R"({"id":3,"cmd":"Ping"})",
        R"({"id":3,"cmd":" ping"})",
        R"({"id":3,"cmd":"ping "})",
        R"({"id":3,"cmd":""})",
        R"({"id":3,"cmd":"nope","x":"text","y":[1]})",
    };
    for (const char* line : lines) {
        // The bare {} is the one line without an id, so its reply carries the default 0 instead of
        // 3.
        const std::string want = std::string(R"({"error":"unknown command","id":)") +
                                 (std::string(line) == "{}" ? "0" : "3") + R"(,"ok":false})";
        EXPECT_EQ(answer(line), want) << line;
    }
    // The log is not cleared between the lines, so this one check covers them all: an unknown
    // command reaches no platform call.
    EXPECT_TRUE(fake.log.empty());
}

TEST_F(CommandsTest, AccessibilityCommandsReplyUnderTheirKeys) {
    fake.trusted = true;
    EXPECT_EQ(answer(R"({"id":1,"cmd":"perms"})"), R"({"accessibility":true,"id":1,"ok":true})");
    // Still false with trusted set: in this fake the answer after a prompt does not follow the
    // value that "perms" reads.
    EXPECT_EQ(answer(R"({"id":2,"cmd":"promptAccessibility"})"),
              R"({"accessibility":false,"id":2,"ok":true})");
    EXPECT_EQ(answer(R"({"id":3,"cmd":"secureFocus"})"), R"({"id":3,"ok":true,"secure":false})");
}

// These commands add no key of their own, so success is the id and "ok" alone. Pointer commands
// work without coordinates because x and y default to 0.
TEST_F(CommandsTest, InputCommandsReplyPlainSuccess) {
    const char* lines[] = {
        R"({"id":1,"cmd":"move"})",
        R"({"id":1,"cmd":"click"})",
        R"({"id":1,"cmd":"drag"})",
        R"({"id":1,"cmd":"scroll"})",
        R"({"id":1,"cmd":"type","text":"hi"})",
        R"({"id":1,"cmd":"key","keys":"cmd+a"})",
    };
    for (const char* line : lines) {
        EXPECT_EQ(answer(line), R"({"id":1,"ok":true})") << line;
    }
    // Absent keys read as the empty text, which is no combination.
    EXPECT_EQ(answer(R"({"id":1,"cmd":"key"})"),
              R"({"error":"unknown key combination","id":1,"ok":false})");
    // Key names are matched by case: "cmd+a" passed above, "Cmd+a" does not.
    EXPECT_EQ(answer(R"({"id":1,"cmd":"key","keys":"Cmd+a"})"),
              R"({"error":"unknown key combination","id":1,"ok":false})");
}

// Events the system lost fail "type" alone: a pointer action or a key combination that lost
// some keeps its reply.
TEST_F(CommandsTest, OnlyTypeTellsOfLostEvents) {
    // Stays set for the whole test, so the successes in the loop and the failure of "type" come
    // from the same condition.
    fake.delivers = false;
    for (const char* line : {R"({"id":1,"cmd":"click"})", R"({"id":1,"cmd":"drag"})",
                             R"({"id":1,"cmd":"scroll"})", R"({"id":1,"cmd":"key","keys":"a"})"}) {
        EXPECT_EQ(answer(line), R"({"id":1,"ok":true})") << line;
    }
    EXPECT_EQ(answer(R"({"id":1,"cmd":"type","text":"hi"})"),
              R"({"error":"text could not be typed","id":1,"ok":false})");
}

// The first platform call each request makes shows how its fields were read.
TEST_F(CommandsTest, FieldsTakeTheirDefaultsAndConversions) {
    struct Case {
        const char* line;
        // The start of the expected log, not the whole of it; an empty list means that the request
        // makes no platform call.
        std::vector<std::string> firstCalls;
    };
    // A text such as "12" is not converted and gives the default 0, while true counts as 1.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it arrives as 9007199254740992.
    // Scroll amounts lose their fraction toward zero and saturate at the 32-bit limits; the log
    // names dy before dx, so dx 3.99 with dy -3.99 reads "-3 3".
    const Case cases[] = {
        {R"({"cmd":"move"})", {"mouse 5 at 0,0 button 0", "clickState 1"}},
        {R"({"cmd":"move","x":"12","y":250.75})", {"mouse 5 at 0,250.75 button 0"}},
        {R"({"cmd":"move","x":9007199254740993})", {"mouse 5 at 9007199254740992,0 button 0"}},
        {R"({"cmd":"click","x":1,"y":2,"button":7})", {"mouse 5 at 1,2 button 0"}},
        {R"({"cmd":"click","button":null})", {"mouse 5 at 0,0 button 0"}},
        {R"({"cmd":"click","button":"right"})", {"mouse 5 at 0,0 button 1"}},
        {R"({"cmd":"scroll","dx":3.99,"dy":-3.99})",
         {"mouse 5 at 0,0 button 0", "clickState 1", "post", "release", "sleep 30000",
          "scroll lines -3 3 0"}},
        {R"({"cmd":"scroll","dx":2147483647.5,"dy":1e300})",
         {"mouse 5 at 0,0 button 0", "clickState 1", "post", "release", "sleep 30000",
          "scroll lines 2147483647 2147483647 0"}},
        {R"({"cmd":"scroll","dx":-1e300,"dy":true})",
         {"mouse 5 at 0,0 button 0", "clickState 1", "post", "release", "sleep 30000",
          "scroll lines 1 -2147483648 0"}},
        {R"({"cmd":"type","text":5})", {}},
        {R"({"cmd":"type"})", {}},
    };
    for (const Case& c : cases) {
        resetFake();
        answer(c.line);
        // The shorter length is taken so that a log with too few calls fails the comparison
        // instead of being read past its end.
        const Log first(fake.log.begin(),
                        fake.log.begin() + std::min(fake.log.size(), c.firstCalls.size()));
        EXPECT_EQ(first, c.firstCalls) << c.line;
        // An empty prefix equals the start of any log, so these cases need the log itself checked.
        if (c.firstCalls.empty()) {
            EXPECT_TRUE(fake.log.empty()) << c.line;
        }
    }
}

// What the application rules answer, written under each command's key: the empty object, the
// bundle form, the full form and the list of them, their keys in name order and their texts
// escaped as every reply's are.
TEST_F(CommandsTest, ApplicationCommandsWriteTheirRecords) {
    struct Case {
        const char* line;
        const char* want;
    };
    // The form of "app" tells what was found: a running application has "active" and "pid", one
    // known only from its bundle has neither, and no match is the empty object. Opening gr"üß"e
    // finds the running Gr"üß"e, so names match whatever the case of their letters.
    const Case cases[] = {
        {R"({"id":1,"cmd":"apps"})",
         R"({"apps":[{"active":true,"bundleId":"org.example.a\/b","name":"Gr\"üß\"e","pid":5},)"
         R"({"active":false,"bundleId":"com.apple.mail","name":"Mail","pid":77}],"id":1,"ok":true})"},
        {R"({"id":"f","cmd":"frontmost"})",
         R"({"app":{"active":true,"bundleId":"org.example.a\/b","name":"Gr\"üß\"e","pid":5},"id":"f","ok":true})"},
        {R"({"id":3,"cmd":"appAt","x":1,"y":2})",
         R"({"app":{"active":false,"bundleId":"com.apple.mail","name":"Mail","pid":77},"id":3,"ok":true})"},
        {R"({"id":4,"cmd":"resolve","name":"Safari"})",
         R"({"app":{"bundleId":"com.apple.Safari","name":"Safari"},"found":true,"id":4,"ok":true})"},
        {R"({"id":5,"cmd":"resolve","name":"Nothing"})",
         R"({"app":{},"found":false,"id":5,"ok":true})"},
        // A name that is not text is the empty name.
        {R"({"id":5,"cmd":"resolve","name":7})", R"({"app":{},"found":false,"id":5,"ok":true})"},
        {R"({"id":6,"cmd":"open","name":"gr\"üß\"e"})",
         R"({"app":{"active":true,"bundleId":"org.example.a\/b","name":"Gr\"üß\"e","pid":5},"id":6,"ok":true})"},
        {R"({"id":7,"cmd":"open","name":"Safari"})",
         R"({"app":{"bundleId":"com.apple.Safari","name":"Safari"},"id":7,"ok":true})"},
        // Nothing to open: the error, and no "app" key.
        {R"({"id":8,"cmd":"open","name":"Pages"})",
         R"({"error":"no app with that name is installed","id":8,"ok":false})"},
    };
    for (const Case& c : cases) {
        resetFake();
        // Both applications run, the one with pid 5 in front; Safari is only installed, which is
        // what gives it the short form.
        fake.workspace.running = {
            {.name = "Gr\"üß\"e", .bundleId = "org.example.a/b", .pid = 5, .active = true},
            {.name = "Mail", .bundleId = "com.apple.mail", .pid = 77}};
        fake.workspace.frontmostPid = 5;
        // These three make the hit test succeed with an element of pid 77, so "appAt" has to
        // answer Mail and not the frontmost application.
        fake.hitStatus = 0;
        fake.hitGivesElement = true;
        fake.hitPid = 77;
        fake.workspace.folders = {{"/Applications", {"Safari.app"}}};
        fake.workspace.bundles = {
            {"/Applications/Safari.app",
             {.texts = {{"CFBundleName", "Safari"}}, .identifier = "com.apple.Safari"}}};
        EXPECT_EQ(answer(c.line), c.want) << c.line;
    }
    // With nothing running the list is written empty; the key is not left out.
    resetFake();
    EXPECT_EQ(answer(R"({"id":1,"cmd":"apps"})"), R"({"apps":[],"id":1,"ok":true})");
}

// A launch the system reports as failed is an error that still names what it tried to launch.
TEST_F(CommandsTest, AFailedLaunchIsAnErrorWithTheApplication) {
    fake.workspace.folders = {{"/Applications", {"Safari.app"}}};
    fake.workspace.bundles = {
        {"/Applications/Safari.app",
         {.texts = {{"CFBundleName", "Safari"}}, .identifier = "com.apple.Safari"}}};
    // The bundle set up above is found as usual and only the launch itself goes wrong, which
    // separates this error from the one for an application that is not installed.
    fake.workspace.launch = FakeLaunch::fails;
    EXPECT_EQ(answer(R"({"id":7,"cmd":"open","name":"Safari"})"),
              R"({"app":{"bundleId":"com.apple.Safari","name":"Safari"},)"
              R"("error":"the application could not be launched","id":7,"ok":false})");
}

// Counts button presses by their exact log entry, so it sees left clicks at 0,0 only; a request
// with coordinates or another button would count as none.
int clicksIn(const Log& log) {
    return static_cast<int>(std::count(log.begin(), log.end(), "mouse 1 at 0,0 button 0"));
}

// The order shows at the edges: -0.5 becomes 0 and is then raised to 1, and 1e300 must saturate
// during conversion to be lowered to 3. A count given as text is ignored for the default of 1.
TEST_F(CommandsTest, CountConvertsBeforeClamping) {
    struct Case {
        const char* count;
        int clicks;
    };
    const Case cases[] = {
        {nullptr, 1}, {"2.9", 2},    {"-0.5", 1}, {"3", 3},
        {"1e300", 3}, {"-1e300", 1}, {"true", 1}, {"\"2\"", 1},
    };
    for (const Case& c : cases) {
        resetFake();
        const std::string count = c.count ? std::string(",\"count\":") + c.count : "";
        answer("{\"cmd\":\"click\"" + count + "}");
        EXPECT_EQ(clicksIn(fake.log), c.clicks) << (c.count ? c.count : "absent");
    }
}

// With x2 and y2 absent both ends are 3,4, yet the drag still runs in full instead of being cut
// short to a click.
TEST_F(CommandsTest, DragWithoutAnEndEndsWhereItBegan) {
    answer(R"({"cmd":"drag","x":3,"y":4})");
    EXPECT_EQ(fake.log.back(), "deliverPosted");
    // Fifth from the end, so four more calls follow the release, the last being deliverPosted. A
    // change to what a drag does after its release moves this index.
    EXPECT_EQ(fake.log[fake.log.size() - 5], "mouse 2 at 3,4 button 0");
    // All 20 steps in between must stay on the point, which shows that the path adds no drift when
    // start and end are equal.
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "mouse 6 at 3,4 button 0"), 20);
}

// Modifier keys go down before the pointer moves, so the first event tells whether any are held.
// Empty text and a number both mean none and start with the mouse. A text with an ordinary key in
// it or a capital letter is refused.
TEST_F(CommandsTest, ModifiersOfAClickOrDrag) {
    struct Case {
        const char* line;
        const char* reply;
        const char* firstEvent;  // nothing posted when null
    };
    const Case cases[] = {
        {R"({"id":1,"cmd":"click","modifiers":"shift"})", R"({"id":1,"ok":true})", "key 56 down"},
        {R"({"id":1,"cmd":"click","modifiers":"cmd+shift"})", R"({"id":1,"ok":true})",
         "key 55 down"},
        {R"({"id":1,"cmd":"drag","modifiers":"alt"})", R"({"id":1,"ok":true})", "key 58 down"},
        {R"({"id":1,"cmd":"click","modifiers":""})", R"({"id":1,"ok":true})",
         "mouse 5 at 0,0 button 0"},
        {R"({"id":1,"cmd":"click","modifiers":7})", R"({"id":1,"ok":true})",
         "mouse 5 at 0,0 button 0"},
        {R"({"id":1,"cmd":"click","modifiers":"shift+a"})",
         R"({"error":"unknown key combination","id":1,"ok":false})", nullptr},
        {R"({"id":1,"cmd":"drag","modifiers":"Shift"})",
         R"({"error":"unknown key combination","id":1,"ok":false})", nullptr},
    };
    for (const Case& c : cases) {
        resetFake();
        EXPECT_EQ(answer(c.line), c.reply) << c.line;
        if (c.firstEvent) {
            // ASSERT rather than EXPECT: it leaves the test here, because front() on an empty log
            // is undefined.
            ASSERT_FALSE(fake.log.empty()) << c.line;
            EXPECT_EQ(fake.log.front(), c.firstEvent) << c.line;
        } else {
            // The error alone is not enough: a refused request must not have pressed or moved
            // anything before it failed.
            EXPECT_TRUE(fake.log.empty()) << c.line;
        }
    }
}

// The primary display is staged second and must come out first, while the other two keep their
// order. Coordinates may be negative, for displays left of or above the primary one, and whole
// numbers are written with a decimal, 900.0 and not 900.
TEST_F(CommandsTest, ScreensListThePrimaryDisplayFirst) {
    EXPECT_EQ(answer(R"({"id":2,"cmd":"screens"})"), R"({"id":2,"ok":true,"screens":[]})");
    fake.screens = {{.x = -1280, .y = 0, .width = 1280, .height = 1024, .scale = 1},
                    {.x = 0, .y = 0, .width = 1440, .height = 900, .scale = 2, .primary = true},
                    {.x = 1440, .y = -200, .width = 853.5, .height = 480, .scale = 1.5}};
    EXPECT_EQ(
        answer(R"({"id":2,"cmd":"screens"})"),
        R"({"id":2,"ok":true,"screens":[)"
        R"({"height":900.0,"primary":true,"scale":2.0,"width":1440.0,"x":0.0,"y":0.0},)"
        R"({"height":1024.0,"primary":false,"scale":1.0,"width":1280.0,"x":-1280.0,"y":0.0},)"
        R"({"height":480.0,"primary":false,"scale":1.5,"width":853.5,"x":1440.0,"y":-200.0}]})");
}

TEST_F(CommandsTest, PointerTellsWhereThePointerIs) {
    fake.pointer = platform::Point{12.5, -3};
    EXPECT_EQ(answer(R"({"id":3,"cmd":"pointer"})"), R"({"id":3,"ok":true,"x":12.5,"y":-3.0})");
    // The whole log is compared: asking for the place makes one platform call and posts no event.
    EXPECT_EQ(fake.log, (Log{"pointerLocation"}));
    // When the platform has no place to give, the reply is still a success and reads 0,0, the same
    // as a pointer really at the origin.
    fake.pointer.reset();
    EXPECT_EQ(answer(R"({"id":3,"cmd":"pointer"})"), R"({"id":3,"ok":true,"x":0.0,"y":0.0})");
}

}  // namespace

}  // namespace protocol
