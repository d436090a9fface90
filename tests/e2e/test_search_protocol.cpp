// The search seen through the protocol: a fixed-depth search gives the same
// lines and node counts in both builds, a mate in one is announced with its
// mate score and the game then ends, and pondering shows its thinking as
// comments until the opponent's move arrives.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

const EngineFiles RC = {{"Skarvel.rc", "hash 16\nbook off\n"}};

void startEngine(EngineProcess& engine, const std::string& binary = "") {
    ASSERT_TRUE(engine.start(binary)) << engine.failure();
    const std::string err =
        runSession(engine, {
                               {"xboard", "# xboard mode activated\n"},
                               {"protover 2", "feature done=1\n"},
                               {"level 40 60 0", "Time control: 40 moves in 60.000000 minutes.\n"},
                               {"new", ""},
                               {"force", ""},
                               {"post", ""},
                               {"ping 1", "pong 1\n"},
                           });
    ASSERT_EQ(err, "");
}

// The search's lines from the output, with the times taken out: thinking
// lines, re-search lines and the best-move line.
std::vector<std::string> searchLines(const std::string& out) {
    static const std::regex thinking("^ ?\\d+ +-?\\d+ +\\d+ +\\d+ .*$");
    static const std::regex elapsed("elapsed=.*$");
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        start = end + 1;
        if (std::regex_match(line, thinking)) {
            // depth, score, centiseconds, nodes, line: drop the centiseconds
            std::smatch m;
            std::regex_match(line, m, std::regex("^( ?\\d+ +-?\\d+) +\\d+( +\\d+ .*)$"));
            lines.push_back(m[1].str() + m[2].str());
        } else if (line.rfind("fail-", 0) == 0 || line.rfind("Best move", 0) == 0) {
            lines.push_back(std::regex_replace(line, elapsed, ""));
        }
    }
    return lines;
}

// Searches the middle-game position to depth 6 with the given binary.
std::vector<std::string> fixedDepthSearch(const std::string& binary) {
    EngineProcess engine(RC);
    startEngine(engine, binary);
    engine.send("sd 6");
    engine.send("setboard 1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -");
    engine.send("go");
    EXPECT_TRUE(engine.waitFor("\nmove ", 60)) << engine.output();
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit(15).exitedWith(0));
    return searchLines(engine.output());
}

}  // namespace

TEST(SearchProtocol, FixedDepthSearchIsTheSameInBothBuilds) {
    const char* own = std::getenv("SKARVEL_ENGINE");
    ASSERT_NE(own, nullptr);
    const std::vector<std::string> mine = fixedDepthSearch(own);
    ASSERT_FALSE(mine.empty());
    // Six iterations and no seventh.
    std::string last;
    for (const std::string& line : mine)
        if (line[0] == ' ' || isdigit(static_cast<unsigned char>(line[0]))) last = line;
    EXPECT_EQ(last.substr(0, 3), " 6 ") << last;
    EXPECT_EQ(mine.back().rfind("Best move 2 is: ", 0), 0u) << mine.back();

    // The other build of the engine lies beside this one.
    std::string other = own;
    const size_t slash = other.rfind('/');
    const std::string name = other.substr(slash + 1);
    other = other.substr(0, slash + 1) + (name == "skarvel" ? "skarvel32" : "skarvel");
    if (!std::ifstream(other).good()) GTEST_SKIP() << "no other build at " << other;
    const std::vector<std::string> theirs = fixedDepthSearch(other);
    ASSERT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], theirs[i]) << "line " << i;
}

TEST(SearchProtocol, MateInOneIsPlayedWithTheMateScoreAndEndsTheGame) {
    EngineProcess engine(RC);
    startEngine(engine);
    engine.send("setboard 6k1/5ppp/8/8/8/8/8/R6K w - -");
    engine.send("go");
    // Found at the second iteration: the mated side scores 20 - 10 - 32000.
    ASSERT_TRUE(engine.waitFor(" 2  31990 ", 20)) << engine.output();
    ASSERT_TRUE(engine.waitFor("\nmove a1a8\n", 20)) << engine.output();
    EXPECT_TRUE(engine.waitFor("1-0 {white wins}\nEntering forcemode.\n", 10)) << engine.output();
    // The deepening stopped at the mate: no third iteration.
    EXPECT_EQ(engine.output().find("\n 3 "), std::string::npos) << engine.output();
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit(15).exitedWith(0));
}

TEST(SearchProtocol, PonderingShowsCommentLinesUntilTheMoveArrives) {
    EngineProcess engine(RC);
    startEngine(engine);
    // A minute for 40 moves: about a second for a move, and a ponder search
    // that only the opponent's move ends.
    engine.send("level 40 1 0");
    engine.send("hard");
    engine.send("go");  // the engine plays White's first move, then ponders
    ASSERT_TRUE(engine.waitFor("\nmove ", 30)) << engine.output();
    // The prediction is an ordinary one-ply search; the ponder search's
    // thinking lines are comments.
    ASSERT_TRUE(engine.waitFor("\n#  1 ", 20)) << engine.output();
    ASSERT_TRUE(engine.waitFor("\n#  4 ", 20)) << engine.output();
    const size_t mark = engine.output().size();
    engine.send("easy");
    engine.send("usermove e7e5");  // legal after any first move of White
    ASSERT_TRUE(engine.waitFor("\nBest move 2 is: ", 30)) << engine.output().substr(mark);
    ASSERT_TRUE(engine.waitFor("\nmove ", 5)) << engine.output().substr(mark);
    // Easy: after its move the engine waits without searching.
    const size_t moved = engine.cursor();
    engine.drain(1.0);
    EXPECT_EQ(engine.output().find("\n# ", moved), std::string::npos)
        << engine.output().substr(moved);
    EXPECT_EQ(engine.output().find("comptime", moved), std::string::npos)
        << engine.output().substr(moved);
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit(15).exitedWith(0));
}

TEST(SearchProtocol, EvalAndSeeCommands) {
    EngineProcess engine(RC);
    startEngine(engine);
    const std::string err = runSession(engine, {
                                                   {"eval", "#Position's score is 0\n"},
                                                   {"usermove e2e4", ""},
                                                   {"eval", "#Position's score is -34\n"},
                                                   {"setboard 4k3/8/8/8/8/8/4P3/4K3 w - -", ""},
                                                   {"eval", "#Position's score is 125\n"},
                                                   // Black's pawn takes the rook on d5: 500 - 100.
                                                   {"see", "SEE(43) score=400\n"},
                                               });
    EXPECT_EQ(err, "");
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit(15).exitedWith(0));
}
