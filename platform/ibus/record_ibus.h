// The record of the engine the helper took the place of: one file per helper process in the
// user's runtime folder, written before the helper's engine takes the place and removed once the
// user's is back. A record whose process has gone names an engine that no one gave back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform::ibus {

struct EngineRecord {
    pid_t pid = 0;
    std::string engine;  // the user's engine
    std::string daemon;  // the IBus daemon's address, which the engine was that of
    std::string path;    // the record's file
};

// The folder of the records: $XDG_RUNTIME_DIR/input-helper, or under $XDG_STATE_HOME (by
// default ~/.local/state) without a runtime folder; empty when neither is known.
std::string recordFolder();

// Writes this process's record; false when it could not be written.
bool writeRecord(const std::string& folder, const EngineRecord& record);
void removeRecord(const std::string& folder, pid_t pid);

// The records of processes that no longer run.
std::vector<EngineRecord> recordsLeftBehind(const std::string& folder);

// The record of the process `pid`, running or not; nothing when it has none.
std::optional<EngineRecord> readRecord(const std::string& folder, pid_t pid);

// Held while a helper looks at the daemon's global engine and changes it, or commits through
// its own: several helpers of one session take the place in turn, never one in the middle of
// another's commit. The system lets go of it with a killed helper; a helper stopped while it
// holds it lets go of nothing, so the others wait for it only `wait` long and then go without.
class PlaceLock {
public:
    explicit PlaceLock(const std::string& folder,
                       std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
    ~PlaceLock();
    PlaceLock(const PlaceLock&) = delete;
    PlaceLock& operator=(const PlaceLock&) = delete;
    // False when another helper kept it past the wait. Without a folder or a lock file nothing
    // keeps helpers apart, and each goes on alone: that counts as held.
    bool held() const { return held_; }

private:
    int descriptor_ = -1;
    bool held_ = true;
};

// The engine a helper process registers: a name of its own, so that each helper's commits go
// through its own engine while another's is registered too; and the helper an engine name is
// that of, nothing for an engine that is no helper's.
std::string helperEngineName(pid_t pid);
std::optional<pid_t> helperOfEngine(const std::string& name);

// The record's text and back; nothing for a text that is not a whole record.
std::string recordText(const EngineRecord& record);
std::optional<EngineRecord> parseRecord(const std::string& text);

}  // namespace platform::ibus
