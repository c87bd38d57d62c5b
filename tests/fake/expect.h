// Builders for the log lines a test expects, so that whole logs read like the sequence they pin.
#pragma once

#include <string>
#include <vector>

#include "fake.h"

using Log = std::vector<std::string>;

inline void append(Log& log, const Log& more) { log.insert(log.end(), more.begin(), more.end()); }

// A mouse event as the building block makes it: created, given its click state, posted, released.
inline Log mouseEvent(int type, double x, double y, int button, long clickState = 1) {
    return {"mouse " + std::to_string(type) + " at " + exact(x) + "," + exact(y) + " button " +
                std::to_string(button),
            "clickState " + std::to_string(clickState), "post", "release"};
}

inline std::string sleep(int microseconds) { return "sleep " + std::to_string(microseconds); }
