// The move machinery's commands through the real binary: usermove and its
// reply to an illegal move, list, perft and divide.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

namespace {

const char* const START_LINE = "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n";

}  // namespace

TEST(MoveCommands, IllegalUserMoveShowsBoardMovesBoard) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    engine.send("usermove e2e5");
    ASSERT_TRUE(engine.waitFor("Error(illegal move): e2e5\n")) << engine.unread();
    ASSERT_TRUE(engine.waitFor(START_LINE)) << engine.unread();
    ASSERT_TRUE(engine.waitFor("#Move 0: (N)g1f3( ), special=0\n")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("#Move 19: (P)h2h4( ), special=0\n")) << engine.unread();
    ASSERT_TRUE(engine.waitFor(START_LINE)) << engine.unread();
    EXPECT_EQ(engine.unread().find("#Move 20"), std::string::npos);

    // A legal move is played quietly (force mode: the engine does not answer).
    const size_t from = engine.cursor();
    engine.send("usermove e2e4");
    engine.send("list");
    ASSERT_TRUE(engine.waitFor("#Move 0: (n)g8f6( ), special=0\n")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("#Move 19: (p)h7h5( ), special=0\n")) << engine.unread();
    EXPECT_EQ(engine.output().find("Error", from), std::string::npos) << engine.output();
    quitEngineCleanly(engine);
}

TEST(MoveCommands, EnPassantThatOpensALineToTheKingIsRefused) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    // The pawn on c5 checks; taking it en passant would open the bishop's
    // diagonal from a7 to the king on d4.
    engine.send("setboard 7k/b7/8/1Pp5/3K4/8/8/8 w - c6");
    engine.send("usermove b5c6");
    ASSERT_TRUE(engine.waitFor("Error(illegal move): b5c6\n")) << engine.unread();
    engine.send("usermove d4e3");  // the king steps out of check instead
    engine.send("list");
    ASSERT_TRUE(engine.waitFor("#Move 0: (b)a7b8( ), special=0\n")) << engine.unread();
    EXPECT_EQ(engine.output().find("Error(illegal move): d4e3"), std::string::npos);
    quitEngineCleanly(engine);
}

TEST(MoveCommands, PerftAndDivideCount) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    engine.send("perft 3");
    ASSERT_TRUE(engine.waitFor("To do perft(3)\nperft 3: 8902 nodes   ")) << engine.unread();
    engine.send("divide 2");
    ASSERT_TRUE(engine.waitFor("To do divide(2)\nmove 0  (N)g1f3( ): 20\n")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("move 16  (P)e2e4( ): 20\n")) << engine.unread();
    ASSERT_TRUE(engine.waitFor("perft 2: 400 nodes   ")) << engine.unread();
    // A missing or over-long depth reads as 0: one node.
    engine.send("perft");
    ASSERT_TRUE(engine.waitFor("To do perft(0)\nperft 0: 1 nodes   ")) << engine.unread();
    engine.send("perft 123456789012345");
    ASSERT_TRUE(engine.waitFor("To do perft(0)\nperft 0: 1 nodes   ")) << engine.unread();
    // A depth the move history has no room for is refused; 400 would run.
    engine.send("perft 401");
    ASSERT_TRUE(engine.waitFor("Error (depth above 400): 401\n")) << engine.unread();
    engine.send("divide 2000");
    ASSERT_TRUE(engine.waitFor("Error (depth above 400): 2000\n")) << engine.unread();
    EXPECT_EQ(engine.output().find("To do perft(401)"), std::string::npos);
    // The counts leave the game position as it was.
    engine.send("display");
    ASSERT_TRUE(engine.waitFor(START_LINE)) << engine.unread();
    quitEngineCleanly(engine);
}
