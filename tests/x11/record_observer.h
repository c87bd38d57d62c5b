// Watches every device event the server processes, through the RECORD extension, on
// connections of its own: an observer independent of the helper's code.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/record.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DeviceEvent {
    int type = 0;    // KeyPress, KeyRelease, ButtonPress, ButtonRelease or MotionNotify
    int detail = 0;  // keycode or button
    int x = 0;       // root position
    int y = 0;
    friend bool operator==(const DeviceEvent&, const DeviceEvent&) = default;
};

class RecordObserver {
public:
    explicit RecordObserver(const std::string& display);
    ~RecordObserver();
    RecordObserver(const RecordObserver&) = delete;
    RecordObserver& operator=(const RecordObserver&) = delete;

    bool recording() const { return started_; }
    // Ends the recording; every event the server processed before is in the answer.
    std::vector<DeviceEvent> stop();

private:
    static void receive(XPointer self, XRecordInterceptData* data);
    Display* control_ = nullptr;
    Display* data_ = nullptr;
    XRecordContext context_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool stopped_ = false;
    std::vector<DeviceEvent> events_;
};
