// Availability: CoInitializeEx dates from Windows 2000.
#include "platform/windows/com_windows.h"

namespace platform::windows {

namespace {

// Leaves the apartment when the thread ends.
struct Apartment {
    HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ~Apartment() {
        if (SUCCEEDED(joined)) CoUninitialize();
    }
};

}  // namespace

bool comReady() {
    thread_local const Apartment apartment;
    // Already joined in another way (RPC_E_CHANGED_MODE) still lets the thread use COM.
    return SUCCEEDED(apartment.joined) || apartment.joined == RPC_E_CHANGED_MODE;
}

}  // namespace platform::windows
