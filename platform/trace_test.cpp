#include "platform/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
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
