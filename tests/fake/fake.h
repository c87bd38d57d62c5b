// The recording fake platform: every platform call is logged, in order, as one readable line,
// and every answer comes from settings a test makes. Linked in place of a backend.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_workspace.h"
#include "platform/screens.h"

// An attribute value as a test sets it: absent, a text, or a value of another kind.
struct FakeValue {
    enum Kind { absent, text, number } kind = absent;
    std::string textValue;
    static FakeValue none() { return {}; }
    static FakeValue ofText(std::string t) { return {text, std::move(t)}; }
    static FakeValue ofNumber() { return {number, {}}; }
};

struct FakeAttribute {
    int status = 0;
    FakeValue value;
};

struct FakePlatform {
    std::vector<std::string> log;

    // Events.
    bool nullSource = false;    // createEventSource gives null
    bool failCreation = false;  // every create* call gives null
    int liveEvents = 0;         // created and not yet released
    bool delivers = true;       // what deliverPosted answers

    // The reader of the replies: the check with this number (1 the first) and every later one
    // answer that it has gone; 0, never. Checks are counted, not logged.
    int readerGoneAtCheck = 0;
    int readerChecks = 0;

    // Displays and the pointer.
    std::vector<platform::Screen> screens;
    std::optional<platform::Point> pointer;

    // The keyboard layout: the key that types each character; none for a character not here.
    std::map<std::string, uint16_t> layoutKeys;
    std::vector<std::string> layoutAsked;  // the characters keyCodeTyping was asked for

    // Accessibility.
    bool trusted = false;
    bool trustedAfterPrompt = false;
    FakeAttribute focused{-25212, FakeValue::none()};  // text value is ignored; present = element
    FakeAttribute role;
    FakeAttribute subrole;
    int hitStatus = -25204;
    bool hitGivesElement = false;
    std::optional<int32_t> hitPid;
    int liveObjects = 0;  // accessibility objects created and not yet released

    // Workspace, bundles, folders, launches and semaphores.
    FakeWorkspace workspace;
};

extern FakePlatform fake;

// Resets every setting and the log, and creates the process-wide source and key table as
// start-up does.
void resetFake();

// Formats a double so that it reads back as the same value.
std::string exact(double value);
