#include "text_window.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <clocale>

namespace {
constexpr long quit = -1;
}

TextWindow::TextWindow(const std::string& display) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    XSetLocaleModifiers("@im=none");
    display_ = XOpenDisplay(display.c_str());
    control_ = XOpenDisplay(display.c_str());
    if (!display_ || !control_) return;
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 640, 480, 0,
                                  BlackPixel(display_, screen), WhitePixel(display_, screen));
    XSelectInput(display_, window_, KeyPressMask | StructureNotifyMask | FocusChangeMask);
    marker_ = XInternAtom(display_, "TEXT_WINDOW_MARKER", False);
    im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
    if (im_) {
        ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                        window_, XNFocusWindow, window_, nullptr);
    }
    XMapRaised(display_, window_);
    XEvent event;
    do XWindowEvent(display_, window_, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    if (ic_) XSetICFocus(ic_);
    // Xlib loads its keyboard description at the first look-up and only then starts to follow
    // changes to it; loaded late, it can miss a binding made in between.
    if (ic_) {
        XEvent probe{};
        probe.xkey.type = KeyPress;
        probe.xkey.display = display_;
        probe.xkey.window = window_;
        // Any key in range serves; a keymap without "a" has the lowest keycode looked up.
        int lowest = 0, highest = 0;
        XDisplayKeycodes(display_, &lowest, &highest);
        const KeyCode a = XKeysymToKeycode(display_, XK_a);
        probe.xkey.keycode = a ? a : static_cast<unsigned>(lowest);
        char buffer[8];
        KeySym keysym = 0;
        Status status = 0;
        Xutf8LookupString(ic_, &probe.xkey, buffer, sizeof buffer, &keysym, &status);
    }
    XSync(display_, False);
    ready_ = ic_ != nullptr;
    thread_ = std::thread([this] { run(); });
}

TextWindow::~TextWindow() {
    if (thread_.joinable()) {
        mark(quit);
        thread_.join();
    }
    if (ic_) XDestroyIC(ic_);
    if (im_) XCloseIM(im_);
    if (display_) XCloseDisplay(display_);
    if (control_) XCloseDisplay(control_);
}

void TextWindow::run() {
    for (;;) {
        XEvent event;
        XNextEvent(display_, &event);
        if (XFilterEvent(&event, None)) continue;
        if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
        } else if (event.type == KeyPress) {
            char buffer[64];
            KeySym keysym = 0;
            Status status = 0;
            const int length =
                Xutf8LookupString(ic_, &event.xkey, buffer, sizeof buffer, &keysym, &status);
            const std::lock_guard<std::mutex> lock{mutex_};
            if (status == XLookupChars || status == XLookupBoth) text_.append(buffer, length);
            keys_.push_back({XLookupKeysym(&event.xkey, 0), event.xkey.state});
        } else if (event.type == ClientMessage && event.xclient.message_type == marker_) {
            const long what = event.xclient.data.l[0];
            if (what == quit) return;
            const std::lock_guard<std::mutex> lock{mutex_};
            handled_ = what;
            changed_.notify_all();
        }
    }
}

bool TextWindow::mark(long what) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = marker_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = what;
    const bool sent = XSendEvent(control_, window_, False, NoEventMask, &event) != 0;
    XSync(control_, False);
    return sent;
}

void TextWindow::settle() {
    long what = 0;
    {
        const std::lock_guard<std::mutex> lock{mutex_};
        what = ++marked_;
    }
    mark(what);
    std::unique_lock<std::mutex> lock{mutex_};
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return handled_ >= what; });
}

std::string TextWindow::text() {
    const std::lock_guard<std::mutex> lock{mutex_};
    return text_;
}

std::vector<KeyReceived> TextWindow::keys() {
    const std::lock_guard<std::mutex> lock{mutex_};
    return keys_;
}
