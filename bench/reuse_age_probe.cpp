#include <unistd.h>

#include <cstdlib>

#include "platform/x11/input/spare_keycodes_x11.h"
#include "program/start_up.h"
#include "protocol/loop.h"

int main(int argc, char** argv) {
    if (argc > 1) platform::x11::spareReuseAge = std::chrono::microseconds(std::atoll(argv[1]));
    if (argc > 2) platform::x11::spareSettleTime = std::chrono::microseconds(std::atoll(argv[2]));
    program::startUp();
    return protocol::runLoop(STDIN_FILENO, STDOUT_FILENO);
}
