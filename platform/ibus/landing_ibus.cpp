#include "platform/ibus/landing_ibus.h"

namespace platform::ibus {

// A commit on its way is still waited for: the daemon tells a focus again once it names the
// focus's client, which can come after the first commit left.
void CommitLanding::focusCame() {
    const std::optional<Commit> onItsWay = last;
    const uint64_t told = surroundings;
    *this = CommitLanding{};
    surroundings = told;
    if (onItsWay) last = Commit{0, onItsWay->surroundingsAt, onItsWay->leftAt};
}

void CommitLanding::surroundingTold() {
    ++surroundings;
    // What the first commit of the focus drew first tells how the context answers commits.
    if (commits > 0 && !learnt) {
        learnt = true;
        cursorLeads = movedBeforeSurrounding && !late;
    }
}

void CommitLanding::cursorTold(const Rectangle& told) {
    const bool first = !cursor;
    if (!first && *cursor == told) return;
    cursor = told;
    // The first cursor of a focus is where it stood, whenever it is told; and a context moves its
    // cursor for a commit only once it has applied it.
    if (first || commits == 0) return;
    ++cursorMoves;
    if (!learnt) movedBeforeSurrounding = true;
}

void CommitLanding::commitLeft(Clock::time_point at) {
    ++commits;
    last = Commit{commits, surroundings, at};
}

void CommitLanding::keysLeft() {
    learnt = true;
    cursorLeads = false;
}

bool CommitLanding::lastLanded() const {
    if (!last) return true;
    if (surroundings > last->surroundingsAt) return true;
    return cursorLeads && cursorMoves >= last->number;
}

std::optional<CommitLanding::Clock::time_point> CommitLanding::waitUntil() const {
    if (!last || late || lastLanded()) return std::nullopt;
    return last->leftAt + patience;
}

void CommitLanding::forgetLast() { last.reset(); }

void CommitLanding::gaveNoSign() {
    last.reset();
    late = true;
    cursorLeads = false;
}

}  // namespace platform::ibus
