// Starting what a test needs from its environment (a server, a window manager, an application
// that watches), again when it did not come up. Only for the environment: a test's assertion
// about what arrived is never tried twice.
#pragma once

#include <iostream>
#include <string>

namespace support {

// A slow start on a loaded machine is given this many tries in all.
inline constexpr int startAttempts = 3;

// Calls `start` until it answers true, at most `attempts` times in all, and answers whether it
// did. Every attempt that failed is told on the test's output, and so is the one that came up
// after them, so that no start that needed another goes unseen.
template <typename Start>
bool startAgainUntilUp(const std::string& what, Start start, int attempts = startAttempts) {
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (start()) {
            if (attempt > 1) {
                std::cout << "[ fixture  ] " << what << " came up at attempt " << attempt << " of "
                          << attempts << std::endl;
            }
            return true;
        }
        std::cout << "[ fixture  ] " << what << " did not come up at attempt " << attempt << " of "
                  << attempts << (attempt < attempts ? ", starting it again" : ", giving up")
                  << std::endl;
    }
    return false;
}

}  // namespace support
