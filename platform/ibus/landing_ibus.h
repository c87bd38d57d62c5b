// Whether the last commit the helper's engine sent has been applied by the application, judged
// from what the focused context tells the engine after it. mutter passes a commit to its Wayland
// client at once but the event that makes the client apply it only when idle, and a client keeps
// one commit until then: a second commit before it would take the first one's place, so each
// commit waits for a sign that the one before has landed.
//
// Two signs count. The surrounding text: contexts that tell it tell it after each change they
// applied (GTK does at once). The cursor: a context that moves its cursor before it tells the
// surrounding text of a commit (Chromium moves it a millisecond or two after it applied one and
// tells the text only with its next frame) has applied every commit it moved the cursor for; its
// moves are counted, so that a move told late is never taken for the next commit's.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace platform::ibus {

class CommitLanding {
public:
    using Clock = std::chrono::steady_clock;
    using Rectangle = std::array<int32_t, 4>;

    // How long a commit gets to land, from the moment it left, before the context is taken for
    // one that tells late or not at all: several times what GTK takes to tell its surroundings and
    // Chromium its cursor (1 to 5 ms here, up to 10 ms on a machine busy with four times as many
    // processes as cores). It runs through the pause after the commit, so that a context that
    // gives no sign (Firefox, for a focus's first commit) costs what is left of it once a focus.
    static constexpr std::chrono::milliseconds patience{16};

    // A focus anew: what was learnt about the context before may no longer hold. A commit on its
    // way still lands by the surrounding text it draws.
    void focusCame();
    void surroundingTold();
    void cursorTold(const Rectangle& cursor);
    void commitLeft(Clock::time_point at);
    // Keys went to the context: an editing key moves its cursor too, so that its moves no longer
    // count commits until the focus comes anew.
    void keysLeft();

    // The moment to stop waiting for the last commit when there is one to wait for: one that has
    // not landed, to a context not yet found to give no sign. The first commit of a focus is
    // waited for too, so that the second one never meets it.
    std::optional<Clock::time_point> waitUntil() const;
    bool lastLanded() const;
    // The last commit was waited for: the next wait is for the next one.
    void forgetLast();
    // The last commit gave no sign in time: the context is not waited for again until its focus
    // comes anew.
    void gaveNoSign();

private:
    struct Commit {
        uint64_t number;          // counted from the focus, the first one 1; 0 from a focus before
        uint64_t surroundingsAt;  // the surroundings told when it left
        Clock::time_point leftAt;
    };
    std::optional<Commit> last;
    uint64_t commits = 0;
    uint64_t surroundings = 0;
    bool late = false;
    // The cursor as told last, its moves told after the focus's first commit left, and whether
    // such a move came before the first surrounding after that commit.
    std::optional<Rectangle> cursor;
    uint64_t cursorMoves = 0;
    bool movedBeforeSurrounding = false;
    bool learnt = false;
    bool cursorLeads = false;
};

}  // namespace platform::ibus
