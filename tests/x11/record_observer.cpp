/*
 * Collects the server's device events on a background thread from construction until stop(). One
 * connection controls the RECORD context while the other is tied up delivering its data, so the
 * recording can be ended from outside. The callback and the waiting constructor share flags and
 * events under one mutex.
 */
#include "record_observer.h"

#include <chrono>
#include <cstdint>
#include <cstring>

namespace {

int16_t int16At(const unsigned char* bytes, std::size_t offset) {
    int16_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

RecordObserver::RecordObserver(const std::string& display) {
    control_ = XOpenDisplay(display.c_str());
    data_ = XOpenDisplay(display.c_str());
    if (!control_ || !data_) return;
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = KeyPress;
    range->device_events.last = MotionNotify;
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    // The server must have created the context before the other connection names it.
    XSync(control_, False);
    if (!context_) return;
    thread_ = std::thread([this] {
        XRecordEnableContext(data_, context_, receive, reinterpret_cast<XPointer>(this));
        // Reached when recording ends or could not be enabled; the latter spares the constructor
        // its full ten-second wait.
        const std::lock_guard<std::mutex> lock{mutex_};
        stopped_ = true;
        changed_.notify_all();
    });
    std::unique_lock<std::mutex> lock{mutex_};
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return started_ || stopped_; });
}

RecordObserver::~RecordObserver() {
    stop();
    if (context_) XRecordFreeContext(control_, context_);
    if (data_) XCloseDisplay(data_);
    if (control_) XCloseDisplay(control_);
}

void RecordObserver::receive(XPointer self, XRecordInterceptData* data) {
    auto* observer = reinterpret_cast<RecordObserver*>(self);
    {
        const std::lock_guard<std::mutex> lock{observer->mutex_};
        if (data->category == XRecordStartOfData) {
            observer->started_ = true;
            observer->changed_.notify_all();
        } else if (data->category == XRecordFromServer && data->data_len * 4 >= 32) {
            const unsigned char* bytes = data->data;
            // In a core wire event the top bit of byte 0 marks a sent event, so 0x84 becomes 4,
            // ButtonPress; root x and y are at bytes 20 and 22.
            observer->events_.push_back(
                {bytes[0] & 0x7f, bytes[1], int16At(bytes, 20), int16At(bytes, 22)});
        }
    }
    XRecordFreeData(data);
}

std::vector<DeviceEvent> RecordObserver::stop() {
    // Once joined, a later call, such as the destructor's, skips this.
    if (thread_.joinable()) {
        XRecordDisableContext(control_, context_);
        XSync(control_, False);
        thread_.join();
    }
    const std::lock_guard<std::mutex> lock{mutex_};
    return events_;
}
