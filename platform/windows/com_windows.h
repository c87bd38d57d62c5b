// COM on the threads that use it, and the pointers that hold its objects.
#pragma once

#include <windows.h>
// The rest of the system's headers need windows.h before them.
#include <objbase.h>

namespace platform::windows {

// Joins the calling thread to a single-threaded apartment, once per thread, as the shell's
// calls ask; false when COM cannot be had on it.
bool comReady();

// Holds one reference to a COM object and gives it back on every path.
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    Interface* operator->() const { return object_; }
    Interface* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    Interface** put() {
        reset();
        return &object_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }
    void reset() {
        if (object_) object_->Release();
        object_ = nullptr;
    }

private:
    Interface* object_ = nullptr;
};

}  // namespace platform::windows
