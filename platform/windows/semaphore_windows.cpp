// The launch semaphore on Windows: a kernel semaphore, which any thread may release.
//
// Availability: CreateSemaphoreW, ReleaseSemaphore, WaitForSingleObject and CloseHandle date
// from Windows 2000.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/semaphore.h"

namespace platform {

struct Semaphore {
    HANDLE handle = nullptr;
    ~Semaphore() {
        if (handle) CloseHandle(handle);
    }
};

SemaphoreRef createSemaphore(long count) {
    auto semaphore = std::make_shared<Semaphore>();
    semaphore->handle = CreateSemaphoreW(nullptr, std::max(count, 0L), LONG_MAX, nullptr);
    return semaphore;
}

void signalSemaphore(Semaphore& semaphore) {
    if (semaphore.handle) ReleaseSemaphore(semaphore.handle, 1, nullptr);
}

// A day at most, and no wait for NaN or a negative time, so that the milliseconds always fit
// and never mean INFINITE.
void waitSemaphore(Semaphore& semaphore, double seconds) {
    if (!semaphore.handle) return;
    const double bounded = seconds > 0 ? std::min(seconds, 24.0 * 60 * 60) : 0.0;
    WaitForSingleObject(semaphore.handle, static_cast<DWORD>(std::ceil(bounded * 1000)));
}

}  // namespace platform
