#include <cerrno>
#include <ctime>

#include "input/events.h"

namespace platform {

// nanosleep rather than usleep, which may refuse a million microseconds or more; resumed after a
// signal so that a pause is never cut short.
void sleepMicroseconds(uint32_t microseconds) {
    timespec left{static_cast<time_t>(microseconds / 1000000),
                  static_cast<long>(microseconds % 1000000) * 1000};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

}  // namespace platform
