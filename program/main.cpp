#include <cstdio>

#include "program/start_up.h"
#include "protocol/loop.h"

int main() {
    program::startUp();
    return protocol::runLoop(stdin);
}
