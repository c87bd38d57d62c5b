// The record of the engine the helper took the place of: one file per helper process in the
// user's runtime folder, written before the helper's engine takes the place and removed once the
// user's is back. A record whose process has gone names an engine that no one gave back.
#pragma once

#include <sys/types.h>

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

// The record's text and back; nothing for a text that is not a whole record.
std::string recordText(const EngineRecord& record);
std::optional<EngineRecord> parseRecord(const std::string& text);

}  // namespace platform::ibus
