// The Windows build under Wine, on a private X server and in a Wine prefix of a scratch folder:
// made once for the whole test program (booting a prefix takes seconds), ended with it. Nothing
// reaches the developer's own display or prefix.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"
#include "x_server.h"

namespace support {

class WineSession {
public:
    WineSession();
    ~WineSession();
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    // Empty when the session is ready; otherwise what did not start.
    const std::string& failure() const { return failure_; }
    // DISPLAY, WINEPREFIX and the quiet debug channels, for a child run through Wine.
    const EnvironmentChanges& environment() const { return environment_; }
    // The prefix's C: drive as a folder of this system.
    std::filesystem::path driveC() const { return prefix_ / "prefix" / "drive_c"; }
    // `program` (a path in the Windows build) with its arguments, as Wine runs it.
    std::vector<std::string> command(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments = {}) const;

private:
    std::optional<XServer> display_;
    ScratchFolder prefix_;
    EnvironmentChanges environment_;
    std::string failure_;
};

// The session of this test program, started by the first call.
WineSession& wineSession();

// A program of the Windows build, talked to one JSON line each way.
class WineChild {
public:
    explicit WineChild(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments = {});
    bool started() { return child_.started() && !child_.exited(); }
    // The next line, parsed; null when none came or it was not JSON.
    nlohmann::json read(int timeoutMs = 20000);
    nlohmann::json ask(const std::string& line, int timeoutMs = 20000);
    ChildProcess& process() { return child_; }

private:
    ChildProcess child_;
};

// Where the Windows build's programs are.
std::filesystem::path windowsBuild(const std::string& relative);

}  // namespace support
