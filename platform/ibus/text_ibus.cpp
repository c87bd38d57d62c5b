#include "platform/ibus/text_ibus.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/ibus/landing_ibus.h"
#include "platform/ibus/library_ibus.h"
#include "platform/ibus/record_ibus.h"
#include "platform/trace.h"

// The header's type macros name the library's functions; the helper reaches them through the
// loaded table instead, so that nothing of the library is linked.
#undef IBUS_TYPE_ENGINE
#define IBUS_TYPE_ENGINE (platform::ibus::loaded().engine_get_type())
#undef IBUS_TYPE_ENGINE_DESC
#define IBUS_TYPE_ENGINE_DESC (platform::ibus::loaded().engine_desc_get_type())
#undef IBUS_TYPE_OBJECT
#define IBUS_TYPE_OBJECT (platform::ibus::loaded().object_get_type())

namespace platform::ibus {

namespace {

using Clock = std::chrono::steady_clock;

// The helper's engine has a name of its own per process: helpers of several applications run on
// one session, each committing through its own engine.
const std::string& ownEngine() {
    static const std::string name = helperEngineName(getpid());
    return name;
}
// Longer than the pause between the chunks of one text, so that a text takes the place once.
constexpr std::chrono::milliseconds idleGiveBack{25};
// How long the daemon gets to make the helper's engine and give it the focused context.
constexpr std::chrono::milliseconds engineArrival{1000};
// How long an application that has the compositor's focus gets to tell IBus of its text input:
// Chromium on KWin, on a machine busy with other sessions, was seen to take more than a second.
constexpr std::chrono::milliseconds applicationFocusArrival{3000};
// How long the daemon gets to drop the global engine once the helper's component has gone.
constexpr std::chrono::milliseconds engineDropped{300};

// The engine the daemon made last from the helper's factory, once it is enabled; the factory's
// thread sets it, the request thread commits through it.
std::mutex engineLock;
std::condition_variable engineChanged;
IBusEngine* liveEngine = nullptr;
uint64_t keyEvents = 0;
// How long a key sent through the compositor gets to reach the engine.
constexpr std::chrono::milliseconds keyArrival{300};

// What the focused context told the helper's engine since its focus came, about the commits
// it applied; a commit or a key waits for the commit before it to land.
CommitLanding landing;

void surroundingArrived() {
    const std::lock_guard<std::mutex> lock{engineLock};
    landing.surroundingTold();
    engineChanged.notify_all();
}

void cursorArrived(const CommitLanding::Rectangle& cursor) {
    const std::lock_guard<std::mutex> lock{engineLock};
    landing.cursorTold(cursor);
    engineChanged.notify_all();
}

// Whether an application's input context has the focus. With none focused the daemon hands the
// engine a context of its own that reaches no application (its client is "fake"), where a commit
// goes nowhere: seen on KWin without IBus as its input method, where a GTK window's text input
// never reaches the daemon.
bool applicationFocused = false;
// Whether the engine has been told its focus since it came: the daemon enables it first. The
// daemon names the focus's client only once it has read that the engine asks for it, which for
// the first engine of a helper can come after the first focus.
bool focusTold = false;
bool focusUnnamed = false;
// The focus changes the engine has been told of, the context it was told of last ("" when
// unnamed), and the context a wait for an application's focus ended on without one, with when
// that was last relied on. A window that turns its text input on as it takes the focus (Chromium)
// tells the daemon a moment after the compositor's focus, which a text must wait for. A session
// whose windows never reach the daemon (KWin without IBus as its input method) is waited for once
// in a run of texts, not at every chunk: each engine the helper makes is told the focus anew, of
// the same context, which is no change. A text after a pause waits again, as the user may have
// moved to a window that tells the daemon late.
uint64_t focusChanges = 0;
std::string focusedContext;
std::optional<std::string> contextAwaitedInVain;
Clock::time_point vainWaitReliedOn;
// How long a wait in vain stands without a text to rely on it.
constexpr std::chrono::milliseconds vainWaitStands{1000};
uint64_t engineNumber = 0;

// `context`: the focus's context, when the daemon named it.
void focusArrived(bool application, std::optional<std::string_view> context) {
    const std::lock_guard<std::mutex> lock{engineLock};
    focusUnnamed = !context;
    landing.focusCame();
    applicationFocused = application;
    focusTold = true;
    ++focusChanges;
    focusedContext = context.value_or("");
    // Once an application had the focus, the next context without one may be another window on
    // its way to telling the daemon.
    if (application) contextAwaitedInVain.reset();
    engineChanged.notify_all();
}

void focusLeft() {
    const std::lock_guard<std::mutex> lock{engineLock};
    applicationFocused = false;
    ++focusChanges;
    engineChanged.notify_all();
}

void commitLeft() {
    const std::lock_guard<std::mutex> lock{engineLock};
    landing.commitLeft(Clock::now());
}

void keyArrived() {
    const std::lock_guard<std::mutex> lock{engineLock};
    ++keyEvents;
    engineChanged.notify_all();
}

void engineArrived(IBusEngine* engine) {
    const std::lock_guard<std::mutex> lock{engineLock};
    if (liveEngine == engine) return;
    if (liveEngine) g_object_unref(liveEngine);
    liveEngine = IBUS_ENGINE(g_object_ref(engine));
    engineChanged.notify_all();
}

void engineGone(IBusEngine* engine) {
    const std::lock_guard<std::mutex> lock{engineLock};
    if (liveEngine != engine) return;
    g_object_unref(liveEngine);
    liveEngine = nullptr;
    engineChanged.notify_all();
}

// The daemon's own context is the first it makes, at its start, before any client comes.
constexpr std::string_view daemonsContext = "/org/freedesktop/IBus/InputContext_1";

bool focusesApplication(IBusBus* bus) {
    {
        const std::lock_guard<std::mutex> lock{engineLock};
        if (!focusUnnamed) return applicationFocused;
    }
    gchar* path = loaded().bus_current_input_context(bus);
    const bool application = path && std::string_view(path) != daemonsContext;
    {
        // The context of an unnamed focus, as the daemon tells it.
        const std::lock_guard<std::mutex> lock{engineLock};
        if (focusUnnamed) focusedContext = path ? path : "";
    }
    g_free(path);
    return application;
}

// Whether an application's context has the focus, or takes it within the engine's arrival time
// unless such a wait found none on the context that has it, a moment ago.
bool awaitApplicationFocus(IBusBus* bus) {
    const Clock::time_point deadline = Clock::now() + applicationFocusArrival;
    for (;;) {
        if (focusesApplication(bus)) return true;
        std::unique_lock<std::mutex> lock{engineLock};
        const Clock::time_point now = Clock::now();
        if (contextAwaitedInVain == focusedContext && now - vainWaitReliedOn < vainWaitStands) {
            vainWaitReliedOn = now;
            return false;
        }
        const uint64_t changes = focusChanges;
        if (!engineChanged.wait_until(lock, deadline, [&] { return focusChanges != changes; })) {
            contextAwaitedInVain = focusedContext;
            vainWaitReliedOn = Clock::now();
            return false;
        }
    }
}

IBusEngine* takeLiveEngine() {
    const std::lock_guard<std::mutex> lock{engineLock};
    return liveEngine ? IBUS_ENGINE(g_object_ref(liveEngine)) : nullptr;
}

}  // namespace

}  // namespace platform::ibus

// The helper's engine: it handles no key (every key goes on to the application as it came) and
// commits only what the helper gives it.
extern "C" {
typedef struct {
    IBusEngine parent;
} InputHelperEngine;
typedef struct {
    IBusEngineClass parent;
} InputHelperEngineClass;
G_DEFINE_TYPE(InputHelperEngine, input_helper_engine, IBUS_TYPE_ENGINE)

// Asking for the surrounding text once tells the input context to send it from then on, after
// every change.
static void input_helper_engine_enable(IBusEngine* engine) {
    platform::ibus::loaded().engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
    platform::ibus::engineArrived(engine);
}
// The engine is made with the focus's context named (below): the client tells an application's
// context from the daemon's own.
static void input_helper_engine_focus_in_id(IBusEngine* engine, const gchar* path,
                                            const gchar* client) {
    platform::ibus::focusArrived(!client || std::string_view(client) != "fake", path ? path : "");
    platform::ibus::loaded().engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
    platform::ibus::engineArrived(engine);
}
static void input_helper_engine_focus_in(IBusEngine* engine) {
    platform::ibus::focusArrived(true, std::nullopt);
    platform::ibus::loaded().engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
    platform::ibus::engineArrived(engine);
}
static void input_helper_engine_focus_out_id(IBusEngine*, const gchar*) {
    platform::ibus::focusLeft();
}
static void input_helper_engine_set_surrounding_text(IBusEngine* engine, IBusText* text,
                                                     guint cursor, guint anchor) {
    platform::ibus::surroundingArrived();
    IBUS_ENGINE_CLASS(input_helper_engine_parent_class)
        ->set_surrounding_text(engine, text, cursor, anchor);
}
static void input_helper_engine_destroy(IBusObject* object) {
    platform::ibus::engineGone(IBUS_ENGINE(object));
    IBUS_OBJECT_CLASS(input_helper_engine_parent_class)->destroy(object);
}
static gboolean input_helper_engine_process_key_event(IBusEngine*, guint, guint, guint) {
    platform::ibus::keyArrived();
    return FALSE;
}
// Where the context's cursor is; a context that applied a commit moves it.
static void input_helper_engine_set_cursor_location(IBusEngine* engine, gint x, gint y, gint width,
                                                    gint height) {
    platform::ibus::cursorArrived({x, y, width, height});
    IBUS_ENGINE_CLASS(input_helper_engine_parent_class)
        ->set_cursor_location(engine, x, y, width, height);
}
static void input_helper_engine_init(InputHelperEngine*) {}
static void input_helper_engine_class_init(InputHelperEngineClass* engineClass) {
    IBUS_ENGINE_CLASS(engineClass)->enable = input_helper_engine_enable;
    IBUS_ENGINE_CLASS(engineClass)->focus_in = input_helper_engine_focus_in;
    IBUS_ENGINE_CLASS(engineClass)->focus_in_id = input_helper_engine_focus_in_id;
    IBUS_ENGINE_CLASS(engineClass)->focus_out_id = input_helper_engine_focus_out_id;
    IBUS_ENGINE_CLASS(engineClass)->process_key_event = input_helper_engine_process_key_event;
    IBUS_ENGINE_CLASS(engineClass)->set_surrounding_text = input_helper_engine_set_surrounding_text;
    IBUS_OBJECT_CLASS(engineClass)->destroy = input_helper_engine_destroy;
    IBUS_ENGINE_CLASS(engineClass)->set_cursor_location = input_helper_engine_set_cursor_location;
}
}

namespace platform::ibus {

namespace {

// The road's state; `lock` keeps the request thread and the giving back apart.
struct Road {
    std::mutex lock;
    std::condition_variable due;
    IBusBus* bus = nullptr;
    std::string address;
    std::string folder;
    bool inPlace = false;    // the helper's engine stands in the user's
    std::string userEngine;  // the engine it stands in for
    Clock::time_point lastCommit;
};

std::string globalEngine(IBusBus* bus) {
    IBusEngineDesc* description = loaded().bus_get_global_engine(bus);
    if (!description) return {};
    std::string name = loaded().engine_desc_get_name(description);
    g_object_unref(description);
    return name;
}

// The engine the helper stands in for, whatever is global now: the user's engine, or the one
// another helper standing in the place stands in for, from its record, so that the user's engine
// is what comes back after all of them. `known` is the user's engine the helper knew before, for
// a place the daemon emptied or a helper left without its record.
std::string usersEngine(IBusBus* bus, const std::string& folder, const std::string& known) {
    const std::string current = globalEngine(bus);
    if (current.empty() || current == ownEngine()) return known;
    if (const std::optional<pid_t> helper = helperOfEngine(current)) {
        const std::optional<EngineRecord> record = readRecord(folder, *helper);
        return record && !helperOfEngine(record->engine) ? record->engine : known;
    }
    return current;
}

// The user's engine back, by the caller that holds the road's lock and the place's. Another
// helper that took the place since keeps it, and gives the user's engine back itself.
void giveBack(Road& road) {
    if (!road.inPlace) return;
    road.inPlace = false;
    if (const std::string current = globalEngine(road.bus); current != ownEngine()) {
        if (tracing()) trace("ibus left the place to " + traceWord(current));
        return;
    }
    if (!loaded().bus_set_global_engine(road.bus, road.userEngine.c_str())) {
        // The record stays, so that the next helper tries again.
        if (tracing()) trace("ibus could not give back " + traceWord(road.userEngine));
        return;
    }
    if (tracing()) trace("ibus gave back " + traceWord(road.userEngine));
}

// Engines that killed helpers did not give back: given back now when the helper's engine (or
// none) is still there, forgotten when the user has chosen another.
void mendLeftBehind(IBusBus* bus, const std::string& folder, const std::string& address) {
    const PlaceLock place{folder};
    for (const EngineRecord& record : recordsLeftBehind(folder)) {
        if (record.daemon == address) {
            const std::string current = globalEngine(bus);
            if ((current.empty() || current == helperEngineName(record.pid)) &&
                loaded().bus_set_global_engine(bus, record.engine.c_str())) {
                if (tracing()) {
                    trace("ibus gave back " + traceWord(record.engine) + " for process " +
                          std::to_string(record.pid));
                }
            }
        }
        unlink(record.path.c_str());
    }
}

// Gives the user's engine back once no commit has come for a while.
void giveBackWhenIdle(Road& road) {
    std::unique_lock<std::mutex> lock{road.lock};
    for (;;) {
        if (!road.inPlace) {
            road.due.wait(lock);
            continue;
        }
        const Clock::time_point at = road.lastCommit + idleGiveBack;
        if (Clock::now() < at) {
            road.due.wait_until(lock, at);
            continue;
        }
        const PlaceLock place{road.folder};
        giveBack(road);
    }
}

// The factory's engines, made so that their focus names its context's client.
IBusEngine* createEngine(IBusFactory*, const gchar* name, gpointer connection) {
    if (name != ownEngine()) return nullptr;
    const std::string path =
        "/org/freedesktop/IBus/Engine/InputHelper/" + std::to_string(++engineNumber);
    return IBUS_ENGINE(g_object_new(input_helper_engine_get_type(), "engine-name", name,
                                    "object-path", path.c_str(), "connection", connection,
                                    "has-focus-id", TRUE, nullptr));
}

// The connection to the daemon and the helper's factory on it, served by a thread of their own:
// the daemon asks the factory for an engine while the request thread waits on the daemon.
Road* openRoad() {
    if (!library()) return nullptr;
    std::promise<Road*> opened;
    std::thread([&opened] {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        loaded().init();
        IBusBus* bus = loaded().bus_new();
        if (!loaded().bus_is_connected(bus)) {
            if (tracing()) trace("ibus no daemon");
            g_object_unref(bus);
            opened.set_value(nullptr);
            return;
        }
        // The daemon drops the global engine when the component of an engine goes with its
        // process, whichever engine that is: from here on the record names the user's.
        const gchar* daemon = loaded().get_address();
        const std::string folder = recordFolder();
        auto place = std::make_unique<PlaceLock>(folder);
        const std::string userEngine = usersEngine(bus, folder, {});
        if (userEngine.empty() ||
            !writeRecord(folder, {getpid(), userEngine, daemon ? daemon : "", {}})) {
            if (tracing()) trace("ibus no engine of the user's to record");
            g_object_unref(bus);
            opened.set_value(nullptr);
            return;
        }
        IBusFactory* factory = loaded().factory_new(loaded().bus_get_connection(bus));
        loaded().factory_add_engine(factory, ownEngine().c_str(), input_helper_engine_get_type());
        g_signal_connect(factory, "create-engine", G_CALLBACK(createEngine),
                         loaded().bus_get_connection(bus));
        IBusComponent* component =
            loaded().component_new(("org.inputhelper.Engine" + std::to_string(getpid())).c_str(),
                                   "Types text for the input helper", "1", "", "", "", "", "");
        loaded().component_add_engine(
            component,
            loaded().engine_desc_new(ownEngine().c_str(), "Input helper",
                                     "Types text for the input helper", "", "", "", "", "default"));
        const bool registered = loaded().bus_register_component(bus, component);
        g_object_unref(component);
        if (!registered) {
            if (tracing()) trace("ibus the daemon took no engine of the helper's");
            removeRecord(recordFolder(), getpid());
            g_object_unref(factory);
            g_object_unref(bus);
            opened.set_value(nullptr);
            return;
        }
        auto* road = new Road;
        road->bus = bus;
        road->userEngine = userEngine;
        const gchar* address = loaded().get_address();
        road->address = address ? address : "";
        road->folder = folder;
        place.reset();
        opened.set_value(road);
        std::thread(giveBackWhenIdle, std::ref(*road)).detach();
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        g_main_loop_run(loop);
    }).detach();
    return opened.get_future().get();
}

// Set once the road is open, for the calls that must not open it.
std::atomic<Road*> openedRoad{nullptr};

Road* road() {
    static Road* const opened = [] {
        Road* made = openRoad();
        openedRoad = made;
        return made;
    }();
    return opened;
}

// Puts the helper's engine in the user's place, by the caller that holds the place: the record
// first, so that no moment passes without it.
bool takePlace(Road& road) {
    road.userEngine = usersEngine(road.bus, road.folder, road.userEngine);
    if (road.userEngine.empty() || helperOfEngine(road.userEngine)) {
        if (tracing()) trace("ibus no engine of the user's to stand in for");
        return false;
    }
    if (!writeRecord(road.folder, {getpid(), road.userEngine, road.address, {}})) {
        if (tracing()) trace("ibus the record could not be written in " + traceWord(road.folder));
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock{engineLock};
        if (liveEngine) g_object_unref(liveEngine);
        liveEngine = nullptr;
        focusTold = false;
    }
    road.inPlace = true;
    if (!loaded().bus_set_global_engine(road.bus, ownEngine().c_str())) {
        giveBack(road);
        return false;
    }
    std::unique_lock<std::mutex> lock{engineLock};
    if (!engineChanged.wait_for(lock, engineArrival,
                                [] { return liveEngine != nullptr && focusTold; })) {
        lock.unlock();
        if (tracing()) trace("ibus the helper's engine did not come");
        giveBack(road);
        return false;
    }
    return true;
}

// Whether the helper's engine still stands in the place, by the caller that holds it; another
// helper may have taken it between two texts, or in the pauses of one. Taken again then: the
// commits before went through the helper's engine while it was in the place, and the ones after
// wait for it to be there again.
bool holdPlace(Road& road) {
    if (road.inPlace && globalEngine(road.bus) != ownEngine()) {
        road.inPlace = false;
        if (tracing()) trace("ibus another engine took the place");
    }
    return road.inPlace || takePlace(road);
}

}  // namespace

bool available() { return road() != nullptr; }

bool standIn() {
    Road* opened = road();
    if (!opened) return false;
    const std::lock_guard<std::mutex> lock{opened->lock};
    const PlaceLock place{opened->folder};
    if (!place.held() || !holdPlace(*opened)) return false;
    // Keys reach the focused window whatever the daemon focuses; a commit only an application's
    // context.
    if (!awaitApplicationFocus(opened->bus)) {
        if (tracing()) trace("ibus no application's input context has the focus");
        giveBack(*opened);
        return false;
    }
    opened->lastCommit = Clock::now();
    opened->due.notify_all();
    return true;
}

bool waitForCommitLanded() {
    std::unique_lock<std::mutex> lock{engineLock};
    const std::optional<Clock::time_point> until = landing.waitUntil();
    if (!until) {
        landing.forgetLast();
        return true;
    }
    const bool landed = engineChanged.wait_until(lock, *until, [] { return landing.lastLanded(); });
    if (landed) {
        landing.forgetLast();
        return true;
    }
    landing.gaveNoSign();
    lock.unlock();
    if (tracing()) trace("ibus a commit was not seen to land");
    return false;
}

uint64_t keysSeen() {
    const std::lock_guard<std::mutex> lock{engineLock};
    landing.keysLeft();
    return keyEvents;
}

bool waitForKeysSeen(uint64_t count) {
    std::unique_lock<std::mutex> lock{engineLock};
    return engineChanged.wait_for(lock, keyArrival, [count] { return keyEvents >= count; });
}

bool commitText(std::string_view utf8) {
    Road* opened = road();
    if (!opened) return false;
    std::unique_lock<std::mutex> lock{opened->lock};
    // Held until the commit is known to have gone through the helper's engine in the place: no
    // other helper takes the place in the middle of it.
    const PlaceLock place{opened->folder};
    if (!place.held()) {
        if (tracing()) trace("ibus another helper kept the place");
        return false;
    }
    if (!holdPlace(*opened)) return false;
    IBusEngine* engine = takeLiveEngine();
    if (!engine) return false;
    if (!focusesApplication(opened->bus)) {
        g_object_unref(engine);
        if (tracing()) trace("ibus no application's input context has the focus");
        return false;
    }
    waitForCommitLanded();
    loaded().engine_commit_text(engine, loaded().text_new_from_string(std::string(utf8).c_str()));
    commitLeft();
    g_object_unref(engine);
    // The daemon answers after it has passed on the commit that came before on this connection;
    // the text went where the helper's engine is, which must still be the engine in the place.
    const bool delivered = globalEngine(opened->bus) == ownEngine();
    if (!delivered && tracing()) trace("ibus the helper's engine lost its place");
    opened->lastCommit = Clock::now();
    opened->due.notify_all();
    return delivered;
}

void giveBackEngine() {
    Road* opened = openedRoad;
    if (!opened) return;
    const std::lock_guard<std::mutex> lock{opened->lock};
    const PlaceLock place{opened->folder};
    giveBack(*opened);
}

namespace {

// libibus keeps one connection per process, which `leave` has closed: the engine is given back
// over a connection of its own, in the daemon's D-Bus terms.
GDBusConnection* freshConnection(const std::string& address) {
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

std::string globalEngineOn(GDBusConnection* connection) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", IBUS_INTERFACE_IBUS, "GlobalEngine"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply) return {};
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    GVariant* serialized = g_variant_get_variant(boxed);
    std::string name;
    IBusSerializable* description = loaded().serializable_deserialize(serialized);
    if (description && IBUS_IS_ENGINE_DESC(description)) {
        name = loaded().engine_desc_get_name(IBUS_ENGINE_DESC(description));
    }
    if (description) g_object_unref(description);
    g_variant_unref(serialized);
    g_variant_unref(boxed);
    g_variant_unref(reply);
    return name;
}

bool setGlobalEngineOn(GDBusConnection* connection, const std::string& name) {
    GVariant* reply = g_dbus_connection_call_sync(connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS,
                                                  IBUS_INTERFACE_IBUS, "SetGlobalEngine",
                                                  g_variant_new("(s)", name.c_str()), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

}  // namespace

void leave() {
    Road* opened = openedRoad;
    if (!opened) return;
    const std::lock_guard<std::mutex> lock{opened->lock};
    static bool left = false;
    if (std::exchange(left, true)) return;
    // The daemon drops the global engine with the helper's component whichever it is, also
    // another helper's: what stands in the place is put back while no other helper changes it.
    const PlaceLock place{opened->folder};
    giveBack(*opened);
    const std::string userEngine = globalEngine(opened->bus);
    GDBusConnection* connection = freshConnection(opened->address);
    if (!connection) return;  // the record stays for the next helper
    // The component goes with the library's connection, and the daemon's global engine with it.
    g_dbus_connection_close_sync(loaded().bus_get_connection(opened->bus), nullptr, nullptr);
    bool back = userEngine.empty();
    if (!back) {
        const Clock::time_point deadline = Clock::now() + engineDropped;
        while (globalEngineOn(connection) == userEngine && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        back =
            globalEngineOn(connection) == userEngine || setGlobalEngineOn(connection, userEngine);
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    if (!back) {
        if (tracing()) trace("ibus could not give back " + traceWord(userEngine) + " at the end");
        return;  // the record stays for the next helper
    }
    removeRecord(opened->folder, getpid());
}

void mendLeftBehind() {
    const std::string folder = recordFolder();
    if (recordsLeftBehind(folder).empty() || !library()) return;
    loaded().init();
    IBusBus* bus = loaded().bus_new();
    if (loaded().bus_is_connected(bus)) {
        const gchar* address = loaded().get_address();
        mendLeftBehind(bus, folder, address ? address : "");
    }
    g_object_unref(bus);
}

}  // namespace platform::ibus
