// Takeback: every game move taken back leaves the position, the move history,
// the game record and the irreversible mark exactly as they were before it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "moves/moves.h"
#include "shell/engine_state.h"

namespace {

struct GameState {
    std::string fen;
    uint64_t key;
    int ply;
    uint32_t castleStat;
    std::string record;
    int irreversible;
    std::vector<uint64_t> historyKeys;  // the records before the current ply
};

GameState current() {
    char fen[256];
    writeFen(fen, mainBoard);
    GameState s{fen,
                mainBoard.hashkey,
                mainBoard.gamePly,
                mainBoard.castleStat,
                gameRecord,
                lastIrreversible,
                {}};
    for (int i = 0; i < mainBoard.gamePly; ++i) s.historyKeys.push_back(moveHistory[i].key);
    return s;
}

void expectSame(const GameState& a, const GameState& b) {
    EXPECT_EQ(a.fen, b.fen);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.ply, b.ply);
    EXPECT_EQ(a.castleStat, b.castleStat);
    EXPECT_EQ(a.record, b.record);
    EXPECT_EQ(a.irreversible, b.irreversible);
    EXPECT_EQ(a.historyKeys, b.historyKeys);
}

class TakebackTest : public ::testing::Test {
   protected:
    void SetUp() override {
        initTables();
        memset(moveHistory, 0, sizeof moveHistory);
        setUp(START_FEN, 0);
    }
    void TearDown() override { setUp(START_FEN, 0); }
    // A game from a position, as new (ply 0) or setboard (ply 2 or 3) start one.
    void setUp(const char* fen, int ply) {
        readFen(fen, mainBoard);
        mainBoard.gamePly = ply;
        gameStartPly = ply;
        gameRecord[0] = 0;
        lastIrreversible = 0;
    }
};

TEST_F(TakebackTest, EachPlyComesBackExactly) {
    // Pawn moves and a capture move the irreversible mark; castling changes
    // the rights and the key.
    const char* const moves[] = {"e2e4", "d7d5", "e4d5", "g8f6", "g1f3",
                                 "f6d5", "f1c4", "c8g4", "e1g1"};
    std::vector<GameState> states{current()};
    for (const char* move : moves) {
        ASSERT_TRUE(parseUserMove(move)) << move;
        states.push_back(current());
    }
    // One ply at a time, then two at once, and back to the start.
    for (size_t i = states.size() - 1; i > 3; --i) {
        SCOPED_TRACE(moves[i - 1]);
        ASSERT_TRUE(takeBack(1));
        expectSame(current(), states[i - 1]);
    }
    ASSERT_TRUE(takeBack(2));
    expectSame(current(), states[1]);
    // Two plies asked, one left: refused, nothing changes.
    EXPECT_FALSE(takeBack(2));
    expectSame(current(), states[1]);
    ASSERT_TRUE(takeBack(1));
    expectSame(current(), states[0]);
    EXPECT_FALSE(takeBack(1));
    // The same moves again give the same game.
    for (size_t i = 0; i < 4; ++i) ASSERT_TRUE(parseUserMove(moves[i]));
    expectSame(current(), states[4]);
}

TEST_F(TakebackTest, NoFurtherThanTheSetUpPositionOrAReplacedBoard) {
    setUp("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 3);
    const GameState start = current();
    ASSERT_TRUE(parseUserMove("e8d7"));
    ASSERT_TRUE(parseUserMove("e2e4"));
    EXPECT_FALSE(takeBack(3));
    ASSERT_TRUE(takeBack(2));
    expectSame(current(), start);
    EXPECT_FALSE(takeBack(1));

    // A board put in place by other means than game moves has nothing to take back.
    ASSERT_TRUE(parseUserMove("e8d7"));
    readFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1", mainBoard);
    const GameState replaced = current();
    EXPECT_FALSE(takeBack(1));
    expectSame(current(), replaced);
}

}  // namespace
