#include <gtest/gtest.h>

#include <map>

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

// What a combination means on every system: its key, when named by a character, is the key that
// types that character on the layout in use, with the modifiers the combination names and no
// others (no Shift for a character on the shifted level: Command-Shift-3 is a screenshot where
// the user asked for Command-3). macOS asks the layout, which the fake's layouts below stand for;
// X11 and Wayland answer nothing and find the table's US key's character in their keymap
// themselves, as does macOS when no key of the layout (nor of its ASCII layout) types it.
// Named keys keep their codes on every layout.
TEST_F(ComboTest, CharacterKeysAreTheLayoutsOwn) {
    using Layout = std::map<std::string, uint16_t>;
    const Layout unanswered = {};
    const Layout us = {{"a", 0}, {"q", 12}, {"z", 6}, {"w", 13}, {"y", 16}, {"1", 18}, {";", 41}};
    // Apple's French AZERTY: "a" and "q", "z" and "w" change places, "m" sits where the US ";"
    // does, the digits are on the shifted level.
    const Layout french = {{"a", 12}, {"q", 0},  {"z", 13}, {"w", 6},  {"m", 41},
                           {";", 43}, {"1", 18}, {"=", 44}, {"-", 24}, {",", 46}};
    // German QWERTZ: "z" and "y" change places.
    const Layout german = {{"a", 0}, {"z", 16}, {"y", 6}, {"-", 44}};
    struct Case {
        const char* layout;
        const Layout& keys;
        std::string combination;
        int code;
        const char* flags;
    };
    const Case cases[] = {
        {"X11, Wayland", unanswered, "cmd+a", 0, "0x100000"},
        {"X11, Wayland", unanswered, "cmd+z", 6, "0x100000"},
        {"US", us, "cmd+a", 0, "0x100000"},
        {"US", us, "cmd+shift+z", 6, "0x120000"},
        {"French", french, "cmd+a", 12, "0x100000"},
        {"French", french, "cmd+q", 0, "0x100000"},
        {"French", french, "cmd+z", 13, "0x100000"},
        {"French", french, "cmd+w", 6, "0x100000"},
        {"French", french, "ctrl+m", 41, "0x40000"},
        {"French", french, "cmd+1", 18, "0x100000"},
        {"French", french, "shift+=", 44, "0x20000"},
        {"French", french, "cmd+\u037e", 43, "0x100000"},  // canonically ";"
        {"French", french, "cmd+t", 17, "0x100000"},       // not on the layout: the table's key
        {"German", german, "cmd+z", 16, "0x100000"},
        {"German", german, "cmd+y", 6, "0x100000"},
        {"German", german, "cmd+shift+z", 16, "0x120000"},
        {"German", german, "cmd+b", 11, "0x100000"},
    };
    for (const Case& c : cases) {
        resetFake();
        fake.layoutKeys = c.keys;
        EXPECT_TRUE(pressCombo(c.combination)) << c.layout << " " << c.combination;
        EXPECT_EQ(fake.log, press(c.code, c.flags)) << c.layout << " " << c.combination;
    }
}

TEST_F(ComboTest, NamedKeysKeepTheirCodesOnEveryLayout) {
    const std::pair<const char*, int> cases[] = {
        {"cmd+return", 36}, {"tab", 48}, {"space", 49},  {"shift+left", 123},
        {"escape", 53},     {"f5", 96},  {"delete", 51},
    };
    for (const auto& [combination, code] : cases) {
        resetFake();
        // Even a layout that claimed the names would not be asked.
        fake.layoutKeys = {{"return", 0}, {"tab", 0}, {"space", 0}, {"left", 0},
                           {"escape", 0}, {"f5", 0},  {"delete", 0}};
        EXPECT_TRUE(pressCombo(combination)) << combination;
        EXPECT_EQ(fake.log.front(), "key " + std::to_string(code) + " down") << combination;
        EXPECT_TRUE(fake.layoutAsked.empty()) << combination;
    }
}

TEST_F(ComboTest, UnknownCombinationsAskNoLayout) {
    fake.layoutKeys = {{"A", 0}, {"\u00e9", 19}};
    for (const char* combination : {"cmd+A", "cmd+\u00e9", "option+a", "cmd+a+b"}) {
        EXPECT_FALSE(pressCombo(combination)) << combination;
    }
    EXPECT_TRUE(fake.layoutAsked.empty());
    EXPECT_TRUE(fake.log.empty());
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
