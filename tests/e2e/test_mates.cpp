// Mates carried by the table from one search to the next: they tell the
// search what to expect, but only a mate within the reach of an iteration
// ends the deepening, and the mate an info line announces is never shorter
// than the real one.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine_process.h"

namespace {

// The default table size, where the faults were seen.
const EngineFiles RC = {{"Skarvel.rc", "book off\n"}};

const char* const QUEEN_MATES = "position fen 8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1";

struct LastInfo {
    int depth = 0;
    bool mate = false;
    int moves = 0;  // N of "score mate N"
};

// The last info line before the next "bestmove", after the cursor.
LastInfo lastInfoBeforeBestmove(EngineProcess& engine) {
    LastInfo last;
    EXPECT_TRUE(engine.waitFor("bestmove ", 120)) << engine.output();
    const std::string& out = engine.output();
    const size_t end = engine.cursor();
    const size_t from = out.rfind("info depth ", end);
    if (from == std::string::npos) return last;
    static const std::regex info("^info depth (\\d+) score (cp|mate) (-?\\d+) ");
    std::smatch m;
    const std::string line = out.substr(from, out.find('\n', from) - from);
    if (std::regex_search(line, m, info)) {
        last.depth = std::stoi(m[1]);
        last.mate = m[2] == "mate";
        last.moves = std::stoi(m[3]);
    }
    return last;
}

}  // namespace

// King and queen against king. The shortest mates are 9 moves from the
// position and 6 after b1b8 e5d4 (a stronger engine's deep search). A
// twelve-ply search used to chain mates of earlier iterations into "mate 20";
// the next search, from the table, stopped after one ply with "mate 19".
// The distance in tenths of a ply also undercounted the moves of lines with
// checks: an announced mate may not be shorter than the shortest.
TEST(Mates, TableMatesNeitherEndTheDeepeningNorShortenTheAnnouncedMate) {
    EngineProcess engine(RC);
    ASSERT_TRUE(engine.start()) << engine.failure();
    engine.send("uci");
    ASSERT_TRUE(engine.waitFor("uciok\n")) << engine.output();

    engine.send(QUEEN_MATES);
    engine.send("go depth 12");
    const LastInfo first = lastInfoBeforeBestmove(engine);
    EXPECT_EQ(first.depth, 12);
    ASSERT_TRUE(first.mate) << engine.output();
    EXPECT_GE(first.moves, 9);
    EXPECT_LE(first.moves, 14);

    engine.send(std::string(QUEEN_MATES) + " moves b1b8 e5d4");
    engine.send("go depth 30");
    const LastInfo second = lastInfoBeforeBestmove(engine);
    EXPECT_GT(second.depth, 1) << engine.output();
    ASSERT_TRUE(second.mate) << engine.output();
    EXPECT_GE(second.moves, 6);
    EXPECT_LE(second.moves, 8);
    quitEngineCleanly(engine);
}

// Black mates with Qb2. An analysis of the position after Qe6 leaves its mate
// in the table, which the search of the position before finds at one ply as
// the best score: it used to end the search there and play Qe6.
TEST(Mates, AMateInOneIsFoundPastATableMate) {
    EngineProcess engine(RC);
    ASSERT_TRUE(engine.start()) << engine.failure();
    const std::string err = runSession(engine, {
                                                   {"xboard", ""},
                                                   {"protover 2", "feature done=1\n"},
                                                   {"force", ""},
                                                   {"post", ""},
                                                   {"setboard 8/8/1p6/8/7p/1qk5/8/K7 b - -", ""},
                                                   {"usermove b3e6", ""},
                                                   {"analyze", " a1b1 e6b3 b1c1 b3c2 \n"},
                                                   {"exit", ""},
                                                   {"undo", ""},
                                                   {"sd 4", ""},
                                                   {"go", "\nmove "},
                                               });
    ASSERT_EQ(err, "");
    EXPECT_TRUE(engine.waitFor("b3b2\n")) << engine.output();
    quitEngineCleanly(engine);
}
