#include "protocol/flat_request.h"

#include <gtest/gtest.h>

#include "answer_line.h"
#include "fake.h"
#include "protocol/loop.h"

namespace protocol {
namespace {

struct Answer {
    std::string reply;
    std::vector<std::string> calls;
};

Answer answered(std::string_view line) {
    resetFake();
    Answer a;
    answerLine(line, a.reply);
    a.calls = fake.log;
    return a;
}

// The road every line took before the flat view: the tree, its view, the writer.
Answer answeredThroughTheTree(std::string_view line) {
    resetFake();
    Answer a;
    support::answerThroughTheTree(line, a.reply);
    a.calls = fake.log;
    return a;
}

TEST(FlatRequest, AnswersEveryLineAsTheTreeDoes) {
    struct Case {
        std::string line;
        bool flat;  // taken by the flat view, not handed to the full decoder
    };
    const Case cases[] = {
        {R"({"id":7,"cmd":"ping"})", true},
        {" \t{ \"cmd\" : \"ping\" , \"id\" : \"a/b\" }\r ", true},
        {R"({})", true},
        {R"({"id":-0,"cmd":"ping"})", true},
        {R"({"id":-0.0,"cmd":"ping"})", true},
        {R"({"id":1.0,"cmd":"ping"})", true},
        {R"({"id":-2.5E-3,"cmd":"ping"})", true},
        {R"({"id":1e21,"cmd":"ping"})", true},
        {R"({"id":123456789012345678,"cmd":"ping"})", true},
        {R"({"id":-1234567890123456789,"cmd":"ping"})", false},
        {R"({"id":18446744073709551616,"cmd":"ping"})", false},
        {R"({"id":true,"cmd":"perms","x":null,"other":false})", true},
        {R"({"cmd":"ping","cmd":"nope","id":1,"id":"last"})", true},
        {"{\"id\":\"Gr\xc3\xbc\xc3\x9f"
         "e \xf0\x9f\x98\x80\",\"cmd\":\"ping\"}",
         true},
        {R"({"cmd":"move","x":9007199254740993,"y":250.75})", true},
        {R"({"cmd":"scroll","dx":3.99,"dy":true})", true},
        {R"({"cmd":"key","keys":"cmd+shift+t"})", true},
        {R"({"cmd":"type","text":"a\nb"})", false},
        {R"({"id":"\u0041","cmd":"ping"})", false},
        {R"({"id":[1,{"b":2,"a":1,"a":3}],"cmd":"ping"})", false},
        {R"({"id":{"k":"v"},"cmd":"ping","x":[1]})", false},
        {R"({"id":007,"cmd":"ping"})", false},
        {R"({"id":1.,"cmd":"ping"})", false},
        {R"({"id":-,"cmd":"ping"})", false},
        {R"({"id":1e400,"cmd":"ping"})", false},
        {R"({"id":1e-400,"cmd":"ping"})", false},
        {R"({"id":1,"cmd":"ping"} x)", false},
        {R"({"id":1,"cmd":"ping"}{})", false},
        {R"({"id":1,"cmd":"ping",})", false},
        {R"({"id":1 "cmd":"ping"})", false},
        {R"({"id":tru,"cmd":"ping"})", false},
        {R"([{"id":1,"cmd":"ping"}])", false},
        {std::string("{\"id\":1,\"cmd\":\"ping\"}\0", 22), false},
        {std::string("{\"id\":\"a\0b\",\"cmd\":\"ping\"}", 25), false},
        {"{\"id\":\"\xc3(\",\"cmd\":\"ping\"}", false},
        {"{\"id\":\"\xed\xa0\x80\",\"cmd\":\"ping\"}", false},
        {"\xef\xbb\xbf{\"id\":1,\"cmd\":\"ping\"}", false},
        {" \xef\xbb\xbf{\"id\":1,\"cmd\":\"ping\"}", false},
        {"{\"id\":1,\"cmd\":\"ping\"", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        RequestView view;
        EXPECT_EQ(readFlatRequest(c.line, view), c.flat) << c.line;
        const Answer want = answeredThroughTheTree(c.line);
        const Answer got = answered(c.line);
        EXPECT_EQ(got.reply, want.reply) << c.line;
        EXPECT_EQ(got.calls, want.calls) << c.line;
    }
}

// Text from the platform that is not UTF-8 makes a reply that cannot be written: neither road
// writes it, and the next line is answered as usual.
TEST(FlatRequest, SkipsAReplyThatCannotBeWritten) {
    std::string out;
    resetFake();
    fake.workspace.running = {{.name = "bad \xff name", .bundleId = "org.example", .pid = 7}};
    fake.workspace.frontmostPid = 7;
    answerLine(R"({"id":1,"cmd":"frontmost"})", out);
    EXPECT_EQ(out, "");
    answerLine(R"({"id":2,"cmd":"ping"})", out);
    EXPECT_EQ(out, "{\"id\":2,\"ok\":true,\"version\":1}\n");
}

}  // namespace
}  // namespace protocol
