#include "platform/ibus/landing_ibus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ibus {
namespace {

using namespace std::chrono_literals;
using Clock = CommitLanding::Clock;

// What a context tells the engine, one step a word: "focus", "commit", "keys" (keys went to it),
// "text" (its surrounding text), "at N" (its cursor at x N), and "wait" (the next commit or key is
// about to leave).
struct Case {
    const char* name;
    std::vector<std::string> steps;
    // For each "wait": "l" when the commit before had landed; "x" when it was waited for, in
    // vain since no sign comes while the step waits; "-" when it went unwaited for, to a context
    // found to give no sign.
    std::string waits;
};

std::string run(const std::vector<std::string>& steps) {
    CommitLanding landing;
    const Clock::time_point zero{};
    Clock::time_point now = zero;
    std::string waits;
    for (const std::string& step : steps) {
        now += 1ms;
        if (step == "focus") {
            landing.focusCame();
        } else if (step == "commit") {
            landing.commitLeft(now);
        } else if (step == "keys") {
            landing.keysLeft();
        } else if (step == "text") {
            landing.surroundingTold();
        } else if (step.rfind("at ", 0) == 0) {
            landing.cursorTold({std::stoi(step.substr(3)), 100, 2, 16});
        } else if (step == "wait") {
            const std::optional<Clock::time_point> until = landing.waitUntil();
            if (!until) {
                waits += landing.lastLanded() ? 'l' : '-';
                landing.forgetLast();
            } else {
                waits += 'x';
                landing.gaveNoSign();
            }
        }
    }
    return waits;
}

const Case cases[] = {
    // GTK: the surrounding text after each commit it applied; its cursor follows a commit late.
    {"surroundings after each commit",
     {"focus", "at 10", "commit", "text", "wait", "commit", "text", "at 20", "wait", "commit",
      "at 30", "text", "wait"},
     "lll"},
    // The second commit of a focus must not meet the first: it waits, and a context that gave
    // no sign for it is waited for no more (Firefox tells its surroundings late, or not at all).
    {"a context with no sign is waited for once a focus",
     {"focus", "at 10", "commit", "wait", "commit", "wait", "commit", "text", "wait"},
     "x-l"},
    {"a new focus is waited for again",
     {"focus", "commit", "wait", "commit", "wait", "focus", "commit", "wait"},
     "x-x"},
    {"a commit waits until its own sign, not the one before",
     {"focus", "commit", "text", "wait", "commit", "wait"},
     "lx"},
    // Chromium: the cursor moves before the surrounding text is told, which comes with a frame.
    {"a context whose cursor leads lands by its cursor",
     {"focus", "at 10", "commit", "at 20", "text", "wait", "commit", "at 30", "wait", "commit",
      "at 40", "wait"},
     "lll"},
    // A move told late is counted for the commit it answers, not taken for the next one's.
    {"cursor moves are counted, one a commit",
     {"focus", "at 10", "commit", "at 20", "text", "wait", "commit", "wait", "at 30", "commit",
      "wait"},
     "lx-"},
    {"a cursor told again where it stood is no move",
     {"focus", "at 10", "commit", "at 20", "text", "wait", "commit", "at 20", "wait"},
     "lx"},
    // GTK: the surrounding text first, the cursor after; its cursor never counts.
    {"a cursor that follows the surroundings is no sign",
     {"focus", "at 10", "commit", "text", "at 20", "wait", "commit", "at 30", "wait"},
     "lx"},
    // Where the focus's cursor is told only after the first commit left, it is no move.
    {"the first cursor of a focus is where it stood",
     {"focus", "commit", "at 10", "text", "wait", "commit", "at 20", "wait", "commit", "wait"},
     "lx-"},
    // The daemon tells the focus again once it names the focus's client.
    {"a focus told again still waits for the commit on its way",
     {"focus", "at 10", "commit", "focus", "wait", "commit", "focus", "text", "wait"},
     "xl"},
    {"what a focus learnt goes with it",
     {"focus", "at 10", "commit", "at 20", "text", "wait", "focus", "at 20", "commit", "text",
      "wait", "commit", "at 30", "wait"},
     "llx"},
    // A backspace moves the cursor as a commit does.
    {"after keys the cursor counts no commits",
     {"focus", "at 10", "commit", "at 20", "text", "wait", "keys", "at 15", "commit", "wait",
      "commit", "at 30", "wait"},
     "lx-"},
    {"nothing committed, nothing to wait for", {"focus", "wait", "at 10", "text", "wait"}, "ll"},
};

TEST(CommitLanding, WaitsForEachCommitsOwnSign) {
    for (const Case& c : cases) EXPECT_EQ(run(c.steps), c.waits) << c.name;
}

TEST(CommitLanding, WaitsOnlyUntilThePatienceFromTheCommitIsOver) {
    CommitLanding landing;
    const Clock::time_point left = Clock::now();
    landing.commitLeft(left);
    ASSERT_TRUE(landing.waitUntil());
    EXPECT_EQ(*landing.waitUntil(), left + CommitLanding::patience);
    EXPECT_FALSE(landing.lastLanded());
    landing.surroundingTold();
    EXPECT_TRUE(landing.lastLanded());
    EXPECT_FALSE(landing.waitUntil());
}

}  // namespace
}  // namespace platform::ibus
