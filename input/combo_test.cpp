#include <gtest/gtest.h>

#include "expect.h"
#include "input/keys.h"

namespace input {

namespace {

class ComboTest : public testing::Test {
protected:
    void SetUp() override { resetFake(); }
    void TearDown() override { EXPECT_EQ(fake.liveEvents, 0); }
};

Log press(int code, const char* flags) {
    return {"key " + std::to_string(code) + " down",
            std::string("flags ") + flags,
            "post",
            "sleep 20000",
            "key " + std::to_string(code) + " up",
            std::string("flags ") + flags,
            "post",
            "deliverPosted",
            "release",
            "release"};
}

TEST_F(ComboTest, AcceptedCombinations) {
    struct Case {
        std::string keys;
        int code;
        const char* flags;
    };
    const Case cases[] = {
        {"a", 0, "0x0"},
        {"cmd+shift+t", 17, "0x120000"},
        {"shift+cmd+t", 17, "0x120000"},
        {"cmd+cmd+t", 17, "0x100000"},
        {"ctrl+alt+fn+delete", 51, "0x8c0000"},
        {"backspace", 51, "0x0"},
        {"forwarddelete", 117, "0x0"},
        {"a+", 0, "0x0"},
        {"+a", 0, "0x0"},
        {"cmd++a", 0, "0x100000"},
        {"shift+=", 24, "0x20000"},
        {"f12", 111, "0x0"},
        {"\\", 42, "0x0"},
        {"\u037e", 41, "0x0"},           // GREEK QUESTION MARK is canonically ";"
        {"cmd+\u1fef", 50, "0x100000"},  // GREEK VARIA is canonically "`"
    };
    for (const Case& c : cases) {
        resetFake();
        EXPECT_TRUE(pressCombo(c.keys)) << c.keys;
        EXPECT_EQ(fake.log, press(c.code, c.flags)) << c.keys;
    }
}

TEST_F(ComboTest, RejectedCombinationsPostNothingAndDoNotPause) {
    const std::string cases[] = {
        "",
        "+",
        "+++",
        "cmd",
        "cmd+shift",
        "a+b",
        "A",
        "Cmd+a",
        "cmd +a",
        "cmd+ a",
        "esc",
        "enter",
        "option+a",
        "+",
        "cmd+\u0301a",   // "+" with a combining accent is one character, not a separator
        "a+\u0301",      // likewise at the end: the last piece is not a key name
        "\xef\xbc\x9b",  // FULLWIDTH SEMICOLON is only compatibility-equivalent
    };
    for (const std::string& keys : cases) {
        resetFake();
        EXPECT_FALSE(pressCombo(keys)) << keys;
        EXPECT_TRUE(fake.log.empty()) << keys;
    }
}

TEST_F(ComboTest, EventsThatCannotBeCreatedStillAnswerTrue) {
    fake.failCreation = true;
    EXPECT_TRUE(pressCombo("ctrl+a"));
    EXPECT_EQ(fake.log, (Log{"key 0 down", "sleep 20000", "key 0 up", "deliverPosted"}));
}

TEST(KeyCodes, HoldsTheUsLayoutTable) {
    buildKeyCodes();
    EXPECT_EQ(KEYCODES.size(), 74u);
    const std::pair<const char*, uint16_t> samples[] = {
        {"s", 1},    {"b", 11},   {"m", 46},      {"6", 22},      {"0", 29},
        {"'", 39},   {"`", 50},   {"return", 36}, {"escape", 53}, {"pagedown", 121},
        {"up", 126}, {"f1", 122}, {"f4", 118},
    };
    for (const auto& [name, code] : samples) EXPECT_EQ(KEYCODES.at(name), code) << name;
}

}  // namespace

}  // namespace input
