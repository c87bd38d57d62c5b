// Pauses on macOS. nanosleep rather than usleep, which may refuse a million microseconds or more,
// and rather than clock_nanosleep, which macOS lacks; resumed after a signal with what is left,
// so that a pause is never cut short.
#include <cerrno>
#include <ctime>

#include "platform/sleep.h"

namespace platform {

void sleepMicroseconds(uint32_t microseconds) {
    timespec left{static_cast<time_t>(microseconds / 1000000),
                  static_cast<long>(microseconds % 1000000) * 1000};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

}  // namespace platform
