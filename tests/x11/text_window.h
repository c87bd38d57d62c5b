// A focused window of its own that decodes each KeyPress as an application does
// (Xutf8LookupString), on a thread that handles events as they come, as a live client would.
#pragma once

#include <X11/Xlib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct KeyReceived {
    KeySym keysym = 0;   // of the key's unshifted level
    unsigned state = 0;  // modifier state at the press
    friend bool operator==(const KeyReceived&, const KeyReceived&) = default;
};

class TextWindow {
public:
    explicit TextWindow(const std::string& display);
    ~TextWindow();
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    bool ready() const { return ready_; }
    // Waits until every event the server sent before this call has been handled.
    void settle();
    std::string text();
    std::vector<KeyReceived> keys();

private:
    void run();
    bool mark(long what);
    Display* display_ = nullptr;
    Display* control_ = nullptr;
    Window window_ = 0;
    XIM im_ = nullptr;
    XIC ic_ = nullptr;
    Atom marker_ = 0;
    bool ready_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    long marked_ = 0;
    long handled_ = 0;
    std::string text_;
    std::vector<KeyReceived> keys_;
};
