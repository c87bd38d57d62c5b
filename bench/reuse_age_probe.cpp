#include <cstdio>
#include <cstdlib>

#include "platform/x11/spare_keycodes_x11.h"
#include "protocol/loop.h"

int main(int argc, char** argv) {
    if (argc > 1) platform::spareReuseAge = std::chrono::microseconds(std::atoll(argv[1]));
    startUp();
    return runLoop(stdin);
}
