// What the tests on a desktop's private headless compositor share (GNOME Shell, KWin): the
// helper and the probe windows in the session's environment, and where the compositor placed a
// probe's window.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.h"

// What the probes report, picked apart.
namespace probe_events {

// The events of one kind, in order.
nlohmann::json only(const nlohmann::json& events, const std::string& kind);
// Where the last enter or motion put the pointer in the window; null for none.
nlohmann::json arrival(const nlohmann::json& events);
// A key event of a modifier's own key.
bool isModifierKey(const nlohmann::json& event);

}  // namespace probe_events

class DesktopTest : public ::testing::Test {
protected:
    // The environment of a client of the session.
    virtual support::EnvironmentChanges clientEnvironment() const = 0;
    // Gives the probe the keyboard focus as the desktop does, and waits for it; drops what
    // arrived in the probe when it tells `events` (the GTK 3 probe), or wherever the desktop's
    // way of focusing sends input of its own.
    virtual bool focusProbe(support::ChildProcess& helper, support::ChildProcess& probe,
                            bool events) = 0;
    // The global engine of the session's IBus daemon.
    virtual std::string ibusEngine() const = 0;
    // Gives the probe the focus again once a killed helper's successor has started, where the
    // desktop took it away with the killed helper's input.
    virtual bool focusAfterAKilledHelper(support::ChildProcess& helper,
                                         support::ChildProcess& probe) {
        (void)helper;
        (void)probe;
        return true;
    }

    std::unique_ptr<support::ChildProcess> startHelper();
    // The helper with these changes to a client's environment (another session bus, say).
    std::unique_ptr<support::ChildProcess> startHelper(const support::EnvironmentChanges& changes);
    // The reply to one request, without its "id".
    nlohmann::json ask(support::ChildProcess& helper, nlohmann::json request);
    // Sends one request and expects the plain success reply.
    void perform(support::ChildProcess& helper, const nlohmann::json& request);

    // A probe window of this app id, mapped: `program` is the GTK 3 probe of the Wayland tests
    // or another program that answers its commands. On the accessibility bus when `onBus`.
    std::unique_ptr<support::ChildProcess> startProbe(const std::string& appId, bool onBus,
                                                      const std::string& program,
                                                      support::EnvironmentChanges more = {});
    nlohmann::json askProbe(support::ChildProcess& probe, const std::string& command);
    // A browser probe's page text, which it answers at an F9 that comes after what was typed.
    nlohmann::json pageText(support::ChildProcess& helper, support::ChildProcess& probe);
    // Where the probe's window lies on the screen: the compositor places a new window itself.
    // Found by moving the pointer across the screen until the probe reports it inside.
    bool findProbe(support::ChildProcess& helper, support::ChildProcess& probe);
    // The checks every desktop passes alike (desktop_checks.cpp), each the body of a test.
    // The running applications and the active one named after their desktop entries, trust as
    // granted, and the secure focus.
    void expectApplicationsTrustAndSecureFocus();
    // Each of these probes receives the typing texts exactly from two helpers in turn, and the
    // user's engine stays.
    void expectTextArrivesExactlyIn(std::initializer_list<const char*> programs);
    void expectBrowsersReceiveExactlyTheText();
    // A helper killed in the middle of a text leaves the user's engine taken; the next helper's
    // start gives it back, and that helper types.
    void expectTheNextHelperGivesBackTheEngineAKilledOneTook();
    // Each move, to a point of the probe's window, arrives where the compositor puts the pointer.
    struct Move {
        double x, y, arrivedX, arrivedY;
    };
    void expectMovesArrive(support::ChildProcess& helper, support::ChildProcess& probe,
                           std::initializer_list<Move> moves);
    // Clicks of one to three presses and of each button, counted by GTK as sent.
    void expectClicksCounted(support::ChildProcess& helper, support::ChildProcess& probe);
    // A drag presses where it starts, moves through more than `steps` motions and releases where
    // it ends.
    void expectDragArrives(support::ChildProcess& helper, support::ChildProcess& probe,
                           std::size_t steps);
    // A termination signal in the middle of a drag releases its button before the helper ends.
    void expectASignalMidDragReleasesTheButton(support::ChildProcess& helper,
                                               support::ChildProcess& probe);
    // The one virtual output of the compositor, and the pointer where the helper put it.
    void expectTheScreenAndThePointerWhereItWasPut();
    // Each combination arrives as its key with its modifiers, the modifiers' own keys aside.
    struct KeyCase {
        const char* keys;
        nlohmann::json key;
    };
    void expectKeys(support::ChildProcess& helper, support::ChildProcess& probe,
                    const std::vector<KeyCase>& cases);
    // The combinations of modifiers, punctuation and named keys on the US layout, Super aside
    // (GNOME Shell keeps it for itself).
    static const std::vector<KeyCase>& usCombinations();

    double originX_ = 0;
    double originY_ = 0;
    // A point of the probe's window on the screen, once found, and a request aimed there.
    nlohmann::json at(double x, double y) const {
        return {{"x", originX_ + x}, {"y", originY_ + y}};
    }
    nlohmann::json request(const std::string& cmd, double x, double y,
                           nlohmann::json more = nlohmann::json::object()) const {
        nlohmann::json r = at(x, y);
        r["cmd"] = cmd;
        r.update(more);
        return r;
    }
};
