#include <cstdio>

#include "protocol/loop.h"

int main() {
    startUp();
    return runLoop(stdin);
}
