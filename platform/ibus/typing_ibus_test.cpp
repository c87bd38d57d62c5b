#include "platform/ibus/typing_ibus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace platform::ibus {
namespace {

struct PieceCase {
    const char* name;
    std::u32string text;
    std::vector<TextPiece> pieces;
};

// With the helper's engine standing in, every character is committed but those of the editing
// keys; without it, the US layout's characters are keys and the rest
// are lost.
TEST(TextPieces, CommitsAllButTheKeysWhenTheEngineStandsIn) {
    const PieceCase cases[] = {
        {"ascii", U"Hi!", {{{}, "Hi!"}}},
        {"cyrillic with ascii", U"да, ok", {{{}, "да, ok"}}},
        {"emoji", U"\U0001F600", {{{}, "\xF0\x9F\x98\x80"}}},
        {"line feeds and tabs are text", U"a\tb\nc\r", {{{}, "a\tb\nc\r"}}},
        {"editing keys", U"я\b\x1b\x7fю", {{{}, "я"}, {{0xff08, 0xff1b, 0xffff}, ""}, {{}, "ю"}}},
        {"control characters dropped", U"ж\x01\u0085z", {{{}, "жz"}}},
        {"nothing", U"", {}},
    };
    for (const PieceCase& c : cases) {
        EXPECT_EQ(textPieces(c.text, true), c.pieces) << c.name;
    }
}

TEST(TextPieces, PressesTheLayoutsKeysWithoutTheEngine) {
    const PieceCase cases[] = {
        {"ascii", U"Hi!", {{{'H', 'i', '!'}, ""}}},
        {"controls", U"a\tb\nc\r", {{{'a', 0xff09, 'b', 0xff0d, 'c', 0xff0d}, ""}}},
        {"outside the layout", U"aжb", {{{'a', 'b'}, "", true}}},
        {"control characters dropped",
         U"a\x01"
         U"b",
         {{{'a', 'b'}, ""}}},
    };
    for (const PieceCase& c : cases) {
        EXPECT_EQ(textPieces(c.text, false), c.pieces) << c.name;
    }
}

// Without the engine: the helper's own Shift goes around the US layout's shifted characters only
// where the server loses the Shift of a keysym's level; a server that presses the keymap's level
// itself gets the keysym alone, which its keymap may have at a first level ("$" on KEY_DOLLAR).
TEST(TypePieces, HoldsAShiftOfItsOwnOnlyWhereTheServerLosesItsLevelShift) {
    constexpr uint32_t shift = 0xffe1;
    const std::vector<TextPiece> pieces = textPieces(U"a$", false);
    for (const bool losesLevelShift : {false, true}) {
        std::vector<std::pair<uint32_t, bool>> posted;
        const KeyPoster keys{[&](uint32_t keysym, bool down) { posted.emplace_back(keysym, down); },
                             [](uint32_t) { return false; }, losesLevelShift};
        EXPECT_TRUE(typePieces(pieces, false, keys, std::chrono::milliseconds(0), "test"));
        std::vector<std::pair<uint32_t, bool>> expected = {{'a', true}, {'a', false}};
        if (losesLevelShift) expected.emplace_back(shift, true);
        expected.insert(expected.end(), {{'$', true}, {'$', false}});
        if (losesLevelShift) expected.emplace_back(shift, false);
        EXPECT_EQ(posted, expected) << losesLevelShift;
    }
}

}  // namespace
}  // namespace platform::ibus
