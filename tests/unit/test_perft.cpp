// Perft, divide and the move listing: the counts of the public perft suite
// and of the self-test, and the output of the three instruments.
#include <cctype>
#include <sstream>

#include "moves_fixture.h"

using namespace movetest;

namespace {

class Perft : public MovesTest {};

// Whether text is a perft summary: the given start, the seconds with six
// decimals, and the rate in kNPS when withRate; then the line end (or, when
// lineEnd is false, the end of the text).
bool isSummary(const std::string& text, const std::string& start, bool withRate,
               bool lineEnd = true) {
    if (text.compare(0, start.size(), start) != 0) return false;
    size_t at = start.size();
    auto digits = [&](size_t atLeast, size_t exactly = 0) {
        const size_t from = at;
        while (at < text.size() && isdigit(static_cast<unsigned char>(text[at]))) ++at;
        return exactly ? at - from == exactly : at - from >= atLeast;
    };
    auto literal = [&](const std::string& word) {
        if (text.compare(at, word.size(), word) != 0) return false;
        at += word.size();
        return true;
    };
    if (!digits(1) || !literal(".") || !digits(0, 6) || !literal(" seconds")) return false;
    if (withRate && !(literal("  ") && digits(1) && literal(" kNPS"))) return false;
    return lineEnd ? text.substr(at) == "\n" : at == text.size();
}

// perft counts the last ply without making it; fullMakePerft makes and takes
// back every leaf move. Both must give the same counts.
using Counter = int (*)(int);

uint64_t leaves(const std::string& fen, int depth, Counter count = perft) {
    mainBoard = fromFen(fen);
    nodes = 0;
    count(depth);
    return nodes;
}

// Runs every count of the suite in [low, high] and says which failed.
void runSuite(uint64_t low, uint64_t high, Counter counter = perft) {
    const std::vector<SuiteLine> suite = perftSuite();
    ASSERT_EQ(suite.size(), 21u) << "perft_public.epd not read";
    for (const SuiteLine& entry : suite) {
        for (const auto& [depth, expected] : entry.counts) {
            if (expected < low || expected > high) continue;
            const Position before = fromFen(entry.fen);
            EXPECT_EQ(leaves(entry.fen, depth, counter), expected)
                << entry.fen << " depth " << depth;
            EXPECT_TRUE(sameFields(mainBoard, before)) << entry.fen << " not restored";
        }
    }
}

}  // namespace

TEST_F(Perft, PublicSuiteUpToHalfAMillionLeaves) {
    runSuite(0, 500000);
}

TEST_F(Perft, PublicSuiteUpToHalfAMillionLeavesEveryLeafMade) {
    runSuite(0, 500000, fullMakePerft);
}

// The leaves are summed with the processor's population count where it has
// one; the portable sum counts alike.
TEST_F(Perft, PublicSuiteUpToHalfAMillionLeavesCountedPortably) {
    const bool before = leavesCountedByProcessor;
    leavesCountedByProcessor = false;
    runSuite(0, 500000);
    leavesCountedByProcessor = before;
}

TEST_F(Perft, SlowPublicSuiteLargeCounts) {
    runSuite(500001, UINT64_MAX);
}

TEST_F(Perft, SlowSelfTestDepthFive) {
    const struct {
        const char* fen;
        uint64_t expected;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4865609},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 193690690},
        {"rnbqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 18365789},
        {"r1b2k1r/p4pbp/nq1p1Q2/2pP4/1p2R2N/6P1/P3PPBP/4K2R w - -", 39918895},
        {"7r/p5p1/5k2/P2pNp1P/1P1P2p1/6K1/5P2/8 w - -", 846746},
    };
    for (const auto& c : cases) {
        mainBoard = fromFen(c.fen);
        uint64_t count = 0;
        consoleOf([&] { count = perftCommand(5); });
        EXPECT_EQ(count, c.expected) << c.fen;
    }
}

TEST_F(Perft, DepthZeroIsOneLeafAndAMateHasNone) {
    EXPECT_EQ(leaves("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0), 1u);
    // Back-rank mate: black to move has no move at all.
    const char* mated = "R5k1/5ppp/8/8/8/8/8/6K1 b - -";
    EXPECT_EQ(leaves(mated, 1), 0u);
    EXPECT_EQ(leaves(mated, 3), 0u);
}

TEST_F(Perft, CommandPrintsTheRateOnlyForRunsLongerThanAHundredth) {
    mainBoard = fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const std::string quick = consoleOf([] { EXPECT_EQ(perftCommand(1), 20u); });
    EXPECT_TRUE(isSummary(quick, "perft 1: 20 nodes   ", false)) << quick;
    // Deep enough to take far longer than a hundredth on a fast machine: the
    // four plies below this position took about that long.
    mainBoard = fromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    const std::string longer = consoleOf([] { EXPECT_EQ(perftCommand(5), 193690690u); });
    EXPECT_TRUE(isSummary(longer, "perft 5: 193690690 nodes   ", true)) << longer;
}

TEST_F(Perft, DivideOfTheStartPositionListsTwentyMovesKnightsFirst) {
    mainBoard = fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    const std::string out = consoleOf([] { divide(1); });
    std::istringstream lines(out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) all.push_back(line);
    ASSERT_EQ(all.size(), 21u) << out;
    EXPECT_EQ(all[0], "move 0  (N)g1f3( ): 1");
    EXPECT_EQ(all[3], "move 3  (N)b1c3( ): 1");
    EXPECT_EQ(all[19], "move 19  (P)h2h4( ): 1");
    EXPECT_TRUE(isSummary(all[20], "perft 1: 20 nodes   ", false, false)) << all[20];
    // Depth 0 counts like depth 1.
    const std::string zero = consoleOf([] { divide(0); });
    EXPECT_NE(zero.find("move 19  (P)h2h4( ): 1\nperft 0: 20 nodes"), std::string::npos) << zero;
}

TEST_F(Perft, DivideSkipsTheNumbersOfIllegalMovesAndSumsToPerft) {
    // The knight on e2 is pinned by the rook on e1: its six pseudo-legal
    // moves (numbers 0 to 5, before the king's on e3) are made, found
    // illegal and skipped.
    const char* fen = "4k3/8/8/8/8/4K3/4N3/4r3 w - -";
    mainBoard = fromFen(fen);
    const std::string out = consoleOf([] { divide(2); });
    EXPECT_EQ(out.find("(N)"), std::string::npos) << out;
    EXPECT_EQ(out.find("move 0 "), std::string::npos) << out;
    EXPECT_NE(out.find("move 6  (K)"), std::string::npos) << out;
    const uint64_t total = leaves(fen, 2);
    EXPECT_NE(out.find("perft 2: " + std::to_string(total) + " nodes"), std::string::npos) << out;
}

TEST_F(Perft, KingCapturesOfAnIllegalPositionAreRefusedAndNotCounted) {
    // Black is in check with White to move: Rxe8 would take the king.
    const char* fen = "4k3/8/8/8/8/8/8/4R1K1 w - -";
    for (Counter counter : {perft, fullMakePerft}) {
        mainBoard = fromFen(fen);
        const Position before = mainBoard;
        uint64_t count = 0;
        const std::string out = consoleOf([&] {
            nodes = 0;
            counter(1);
            count = nodes;
        });
        EXPECT_NE(out.find("King will be captured!"), std::string::npos);
        // Rook: e2..e7 (e8 refused), a1..d1 and f1; king: f1, f2, g2, h2, h1.
        EXPECT_EQ(count, 6u + 5u + 5u);
        EXPECT_TRUE(sameFields(mainBoard, before));
        searchError = 0;
        endSearch = 0;
    }
}

TEST_F(Perft, ListMovesPrintsPieceLettersAndSpecialFields) {
    EXPECT_EQ(consoleOf([] {
                  const Move none[1] = {0};
                  listMoves(none);
              }),
              "");
    const Position pos = fromFen("4k3/1P6/8/8/8/8/8/4K2R w K -");
    Move list[MOVE_LIST_SIZE];
    genLegalMoves(pos, list);
    const std::string out = consoleOf([&] { listMoves(list); });
    EXPECT_NE(out.find("#Move 0: (R)h1h8( ), special=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(P)b7b8q( ), special=7\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(P)b7b8b( ), special=5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("(K)e1g1( ), special=256\n"), std::string::npos) << out;
}
