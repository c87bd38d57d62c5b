#include "platform/trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "scratch_folder.h"

namespace platform {

namespace {

TEST(TraceWord, KeepsEachLineOneLine) {
    const std::string cut = "\"" + std::string(200, 'x') + "...\"";
    struct Case {
        std::string value;
        bool quoted;
        std::string word;
    };
    const Case cases[] = {
        {"click", false, "click"},
        {"/usr/bin/gedit", false, "/usr/bin/gedit"},
        {"click", true, "\"click\""},
        {"", false, "\"\""},
        {"two words", false, "\"two words\""},
        {"line\nfeed \"quoted\" back\\slash", false, R"("line\nfeed \"quoted\" back\\slash")"},
        {"a=b", false, "\"a=b\""},
        {"é", false, "\"é\""},
        {"\xc3(", false, "\"\xEF\xBF\xBD(\""},  // not UTF-8: the byte is replaced
        {std::string(201, 'x'), false, cut},
        // Cut before the character that would cross the limit, never inside it.
        {std::string(199, 'x') + "é", false, "\"" + std::string(199, 'x') + "...\""},
    };
    for (const Case& c : cases) EXPECT_EQ(traceWord(c.value, c.quoted), c.word) << c.value;
}

TEST(TraceLines, AppendsStampedLinesToAFileOnlyItsOwnerReads) {
    support::ScratchFolder scratch;
    const std::string path = scratch / "trace";
    std::ofstream(path) << "an earlier line\n";
    chmod(path.c_str(), 0600);
    EXPECT_FALSE(tracing());
    trace("dropped while off");
    ASSERT_FALSE(startTrace((scratch / "no" / "such" / "folder").string(), false));
    EXPECT_FALSE(tracing());

    ASSERT_TRUE(startTrace(path, true));
    EXPECT_TRUE(tracing());
    EXPECT_TRUE(tracingText());
    trace("request cmd=ping id=1 ms=0.0");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::regex want(
        "an earlier line\n"
        "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z " +
        std::to_string(getpid()) + " request cmd=ping id=1 ms=0.0\n");
    EXPECT_TRUE(std::regex_match(text.str(), want)) << text.str();

    const std::string fresh = scratch / "fresh";
    ASSERT_TRUE(startTrace(fresh, false));
    struct stat status {};
    ASSERT_EQ(stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(tracingText());
    stopTrace();
    EXPECT_FALSE(tracing());
}

std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TraceLines, WriteOnlyARegularFileOfTheirOwnUser) {
    support::ScratchFolder scratch;
    const std::string target = scratch / "protected";
    std::ofstream(target) << "kept\n";
    chmod(target.c_str(), 0600);
    const std::string elsewhere = scratch / "elsewhere";
    // A FIFO without a reader is the process tests': a helper that blocks on it is stopped there.
    int reader = -1;
    struct Case {
        const char* what;
        std::function<std::string()> make;  // answers the path the trace is asked for
        int error;
    };
    const Case cases[] = {
        {"a symbolic link to a file",
         [&] {
             std::filesystem::create_symlink(target, scratch / "link");
             return scratch / "link";
         },
         ELOOP},
        {"a dangling symbolic link",
         [&] {
             std::filesystem::create_symlink(elsewhere, scratch / "dangling");
             return scratch / "dangling";
         },
         ELOOP},
        {"a FIFO with a reader",
         [&] {
             const std::string fifo = scratch / "fifo-read";
             mkfifo(fifo.c_str(), 0600);
             reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             return fifo;
         },
         EINVAL},
        {"a folder", [&] { return scratch.path().string(); }, EISDIR},
        {"a device", [] { return std::string("/dev/null"); }, EINVAL},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(startTrace(c.make(), false)) << c.what;
        EXPECT_EQ(errno, c.error) << c.what;
        EXPECT_FALSE(tracing()) << c.what;
        stopTrace();
    }
    if (reader >= 0) close(reader);
    EXPECT_EQ(contents(target), "kept\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(elsewhere)));
}

TEST(TraceLines, RefuseAFileOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    support::ScratchFolder scratch;
    const std::string path = scratch / "theirs";
    std::ofstream(path) << "theirs\n";
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    chmod(path.c_str(), 0666);
    errno = 0;
    EXPECT_FALSE(startTrace(path, false));
    EXPECT_EQ(errno, EPERM);
    stopTrace();
    EXPECT_EQ(contents(path), "theirs\n");
}

TEST(TraceLines, KeepClearOfAStandardStreamThatWasClosed) {
    support::ScratchFolder scratch;
    const std::string path = scratch / "trace";
    const int savedError = dup(STDERR_FILENO);
    close(STDERR_FILENO);
    ASSERT_TRUE(startTrace(path, false));
    dup2(savedError, STDERR_FILENO);  // as start-up points standard error at /dev/null
    close(savedError);
    trace("after");
    stopTrace();
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(line.ends_with(" after")) << line;
}

}  // namespace

}  // namespace platform
