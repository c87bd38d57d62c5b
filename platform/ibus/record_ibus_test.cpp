#include "platform/ibus/record_ibus.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform::ibus {
namespace {

TEST(EngineRecord, ReadsBackWhatItWrites) {
    const EngineRecord record{4242, "anthy", "unix:abstract=/tmp/ibus-x,guid=1", {}};
    const std::optional<EngineRecord> read = parseRecord(recordText(record));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pid, 4242);
    EXPECT_EQ(read->engine, "anthy");
    EXPECT_EQ(read->daemon, "unix:abstract=/tmp/ibus-x,guid=1");
}

TEST(EngineRecord, TakesNoPartOfARecord) {
    for (const char* text : {"", "pid 12\nengine anthy\n", "pid x\nengine anthy\ndaemon d\n",
                             "pid 0\nengine anthy\ndaemon d\n", "pid 12\nengine \ndaemon d\n",
                             "pid 12\nengine anthy\ndaemon d\nbroken\n"}) {
        EXPECT_FALSE(parseRecord(text)) << text;
    }
}

// A record of a process that has ended is left behind; a running one's is not, nor a file being
// written.
TEST(EngineRecord, FindsOnlyTheRecordsOfEndedProcesses) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("record-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    ASSERT_TRUE(writeRecord(folder, {ended, "pinyin", "d", {}}));
    ASSERT_TRUE(writeRecord(folder, {getpid(), "anthy", "d", {}}));
    std::ofstream(folder / "ibus-engine.1.new") << recordText({1, "hangul", "d", {}});
    const std::vector<EngineRecord> left = recordsLeftBehind(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].engine, "pinyin");
    EXPECT_EQ(left[0].path, (folder / ("ibus-engine." + std::to_string(ended))).string());
    removeRecord(folder, getpid());
    EXPECT_FALSE(std::filesystem::exists(folder / ("ibus-engine." + std::to_string(getpid()))));
    std::filesystem::remove_all(folder);
}

// Each helper's engine names its process; no other engine names one, however near its name.
TEST(HelperEngine, NamesItsProcessAndNoOtherEngineDoes) {
    EXPECT_EQ(helperEngineName(4242), "input-helper-4242");
    EXPECT_EQ(helperOfEngine(helperEngineName(4242)), 4242);
    for (const char* name :
         {"", "xkb:us::eng", "anthy", "input-helper", "input-helper-", "input-helper-0",
          "input-helper-012", "input-helper-12x", "input-helper--12", "input-helper-12345678901",
          "my-input-helper-12"}) {
        EXPECT_FALSE(helperOfEngine(name)) << name;
    }
}

// Another helper's record is read whether its process runs or not: a running helper standing in
// the place names the user's engine in it.
TEST(EngineRecord, ReadsTheRecordOfOneProcess) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("record-one-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeRecord(folder, {getpid(), "anthy", "d", {}}));
    const std::optional<EngineRecord> own = readRecord(folder, getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->engine, "anthy");
    EXPECT_FALSE(readRecord(folder, getpid() + 1));
    // A file that names another process is not that process's record.
    std::ofstream(folder / "ibus-engine.7") << recordText({8, "hangul", "d", {}});
    EXPECT_FALSE(readRecord(folder, 7));
    EXPECT_FALSE(readRecord("", getpid()));
    std::filesystem::remove_all(folder);
}

// The place is one helper's at a time; one that keeps it (stopped, say) holds the others back
// only for their wait, after which they know they do not have it. Without a folder each helper
// goes on alone.
TEST(PlaceLock, IsOneHelpersAtATimeAndNeverWaitedForLongerThanTheWait) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("place-lock-" + std::to_string(getpid()));
    {
        const PlaceLock first{folder};
        EXPECT_TRUE(first.held());
        const PlaceLock second{folder, std::chrono::milliseconds(20)};
        EXPECT_FALSE(second.held());
    }
    EXPECT_TRUE(PlaceLock(folder, std::chrono::milliseconds(20)).held());
    EXPECT_TRUE(PlaceLock("").held());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::ibus
