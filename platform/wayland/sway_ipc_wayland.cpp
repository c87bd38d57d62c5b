/*
 * Asks a running Sway for its window tree over its IPC socket and flattens the JSON answer into a
 * list of windows. swayWindows finds the socket in the environment, ask makes one request on a
 * fresh connection, and windowsOfTree parses the reply and has collect walk it. A failed exchange
 * gives no list at all, while a reply that isn't valid JSON gives an empty one.
 */
#include "platform/wayland/sway_ipc_wayland.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/trace.h"

namespace platform::wayland {

namespace {

// Written as single characters so that no terminating zero is counted: sizeof is 6, which makes
// the header 14 bytes.
constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr uint32_t getTree = 4;
// Limits each wait for more data, not the whole answer: receiveAll starts it anew after each
// piece.
constexpr int answerWithinMs = 2000;

// The tree can be large, but not this large.
constexpr uint32_t largestReply = 64u << 20;

// Closes the socket on each way out of ask. One object must own a descriptor, as a copy would
// close it a second time.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // A stream socket may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Succeeds only with exactly `size` bytes. A timeout, an error or the peer closing early all fail,
// and a size of 0 succeeds without waiting.
bool receiveAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, answerWithinMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        const ssize_t n = recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> ask(const char* socketPath, uint32_t type) {
    sockaddr_un address{};
    // Equal length is refused too, because the terminating zero needs the last byte; the strcpy
    // below relies on this check.
    if (std::strlen(socketPath) >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath);
    Descriptor socket_{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    if (socket_.fd < 0) return std::nullopt;
    if (connect(socket_.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return std::nullopt;
    }
    // The header: the magic, the payload's length and the message type, in the host's order.
    char header[sizeof magic + 8];
    std::memcpy(header, magic, sizeof magic);
    const uint32_t empty = 0;
    std::memcpy(header + sizeof magic, &empty, 4);
    std::memcpy(header + sizeof magic + 4, &type, 4);
    // The request has no payload, so the header is all there is to send. Its buffer then takes the
    // reply's header, which has the same layout.
    if (!sendAll(socket_.fd, header, sizeof header)) return std::nullopt;
    if (!receiveAll(socket_.fd, header, sizeof header)) return std::nullopt;
    if (std::memcmp(header, magic, sizeof magic) != 0) return std::nullopt;
    uint32_t length = 0;
    std::memcpy(&length, header + sizeof magic, 4);
    // Checked before the string is made, so that a wrong length can't cause a huge allocation.
    if (length > largestReply) return std::nullopt;
    std::string payload(length, '\0');
    if (!receiveAll(socket_.fd, payload.data(), length)) return std::nullopt;
    return payload;
}

// Absent, non-integer and out-of-range values all become 0: 3000000000 doesn't fit 32 bits and
// gives 0, not a wrapped negative number.
int32_t number(const nlohmann::json& object, const char* key) {
    const auto value = object.find(key);
    if (value == object.end() || !value->is_number_integer()) return 0;
    const int64_t wide = value->get<int64_t>();
    return wide < INT32_MIN || wide > INT32_MAX ? 0 : static_cast<int32_t>(wide);
}

bool boolean(const nlohmann::json& object, const char* key, bool otherwise) {
    const auto value = object.find(key);
    return value != object.end() && value->is_boolean() ? value->get<bool>() : otherwise;
}

std::string text(const nlohmann::json& object, const char* key) {
    const auto value = object.find(key);
    return value != object.end() && value->is_string() ? value->get<std::string>() : "";
}

// Adds a window for each node with a positive pid, then goes on to its children either way, since
// workspaces and containers have no pid but hold the windows. A parent comes before its children
// in the list.
void collect(const nlohmann::json& node, std::vector<SwayWindow>& into) {
    if (!node.is_object()) return;
    const int32_t pid = number(node, "pid");
    if (pid > 0) {
        SwayWindow window;
        // Read directly as 64 bits, since number() would turn an id beyond 32 bits into 0.
        if (const auto id = node.find("id"); id != node.end() && id->is_number_integer()) {
            window.id = id->get<int64_t>();
        }
        window.pid = pid;
        window.appId = text(node, "app_id");
        // X11 windows under XWayland have no app_id, so their window class stands in for it.
        if (window.appId.empty()) {
            if (const auto properties = node.find("window_properties");
                properties != node.end() && properties->is_object()) {
                window.appId = text(*properties, "class");
            }
        }
        window.title = text(node, "name");
        window.focused = boolean(node, "focused", false);
        // A node that doesn't say whether it is visible counts as visible, whereas one silent
        // about focus counts as unfocused.
        window.visible = boolean(node, "visible", true);
        if (const auto rect = node.find("rect"); rect != node.end() && rect->is_object()) {
            window.x = number(*rect, "x");
            window.y = number(*rect, "y");
            window.width = number(*rect, "width");
            window.height = number(*rect, "height");
        }
        into.push_back(std::move(window));
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (const auto list = node.find(children); list != node.end() && list->is_array()) {
            for (const nlohmann::json& child : *list) collect(child, into);
        }
    }
}

}  // namespace

std::vector<SwayWindow> windowsOfTree(const std::string& json) {
    std::vector<SwayWindow> windows;
    // The last argument turns exceptions off: malformed text gives a discarded value, which is
    // tested before the walk.
    const nlohmann::json tree = nlohmann::json::parse(json, nullptr, false);
    if (!tree.is_discarded()) collect(tree, windows);
    return windows;
}

std::optional<std::vector<SwayWindow>> swayWindows() {
    const char* socketPath = std::getenv("SWAYSOCK");
    // An unset or empty variable means there is no socket to ask, so this returns without a trace
    // line, unlike a failed request.
    if (!socketPath || !*socketPath) return std::nullopt;
    const std::optional<std::string> reply = ask(socketPath, getTree);
    if (!reply) {
        if (tracing()) trace("wayland sway " + traceWord(socketPath) + " gave no window tree");
        return std::nullopt;
    }
    return windowsOfTree(*reply);
}

}  // namespace platform::wayland
