// Static evaluation: the known scores, the pawn-structure terms, the king
// terms that switch on the piece count, the shelter of a castled king, and
// the king-capture score.
#include <gtest/gtest.h>

#include "eval/eval.h"
#include "search_fixture.h"

namespace {

class Evaluation : public SearchTest {};

// The mobility term of the position last evaluated, from its attack maps.
int mobility() {
    return 4 * bitCount(wAttacks) - 4 * bitCount(bAttacks);
}

}  // namespace

TEST_F(Evaluation, KnownScores) {
    struct Case {
        const char* fen;
        int score;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 0},
        // 1. e4: White's map has 24 squares against 18, the pawn reads 10.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", -34},
        // A free pawn: material 100 and the free-path bonus 25.
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", 125},
        {"4k3/4p3/8/8/8/8/8/4K3 w - -", -125},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluate(fromFen(c.fen), 0), c.score) << c.fen;
}

// The pawn terms beside material and the square, mobility left out: doubled
// (10 for a pawn with one of its colour further up its file), defended (15
// for a pawn with one of its colour diagonally behind it) and the free path
// (25). The edge files catch a defender counted across the board's side.
TEST_F(Evaluation, PawnStructureTerms) {
    struct Case {
        const char* fen;
        int score;
    } cases[] = {
        // g2 defends h3: 200 + squares 0 + 5 + free paths 50 + defended 15.
        {"4k3/8/8/8/8/7P/6P1/4K3 w - -", 270},
        // a2 and h4 are no neighbours: 200 + 0 + 10 + 50.
        {"4k3/8/8/8/7P/8/P7/4K3 w - -", 260},
        // e2 is doubled behind e4: 200 + 0 + 10 + 50 - 10.
        {"4k3/8/8/8/4P3/8/4P3/4K3 w - -", 250},
        // d7 is doubled behind d5, c6 defends d5 and d7 defends c6.
        {"4k3/3p4/2p5/3p4/8/8/8/4K3 w - -", -410},
        {"4k3/p7/8/7p/8/8/8/4K3 w - -", -260},
        // Both sides with chains, doubled and free pawns at once.
        {"4k3/pp3p1p/2p3p1/3p4/3P1P2/2P5/PP4PP/4K3 w - -", -10},
    };
    for (const Case& c : cases) {
        const int score = evaluate(fromFen(c.fen), 0);
        EXPECT_EQ(score - mobility(), c.score) << c.fen;
    }
}

// White has no pawn for Black to meet, so each white pawn on rank 2 is worth
// 100 + 25 (free path); rooks and queens read no table. The sum below is
// everything but mobility, which the attack maps give.
TEST_F(Evaluation, KingPlacementAndShelter) {
    struct Case {
        const char* fen;
        int withoutMobility;
        const char* what;
    } cases[] = {
        {"krrrrrrr/8/8/8/8/8/PPP2PPP/RRR3K1 w - -", 3040 + 1500 + 6 * 125 - 6500, "g1, f2 g2 held"},
        {"krrrrrrr/8/8/8/8/8/PPP2P1P/RRR3K1 w - -", 3040 + 1500 + 5 * 125 - 25 - 6500,
         "g1, g2 empty"},
        {"krrrrrrr/8/8/8/8/8/PPP4P/RRR3K1 w - -", 3040 + 1500 + 4 * 125 - 50 - 6500,
         "g1, f2 g2 empty: 16 pieces, still a middle game"},
        {"krrrrrrr/8/8/8/8/8/PPP2rPP/RRR3K1 w - -", 3040 + 1500 + 5 * 125 - 25 - 7000,
         "g1, a black rook on f2 counts as a missing pawn"},
        {"krrrrrrr/8/8/8/8/8/PPP4P/RRR4K w - -", 3020 + 1500 + 4 * 125 - 6500,
         "h1 has no shelter term"},
        {"krrrrrrr/8/8/8/8/8/PPP4P/RR4K1 w - -", 3000 - 60 + 1000 + 4 * 125 - 3000 + 80 - 3500,
         "15 pieces: the end-game table for both kings"},
        {"krrrrrrr/8/8/8/8/8/PPPP3P/RRK5 w - -", 3040 + 1000 + 5 * 125 - 3500 - 3000,
         "c1 with c2 and d2 held"},
        {"krrrrrrr/8/8/8/8/8/PP1P3P/RRK4R w - -", 3040 + 1500 + 4 * 125 - 25 - 6500,
         "c1 with c2 empty"},
    };
    for (const Case& c : cases) {
        const int score = evaluate(fromFen(c.fen), 0);
        EXPECT_EQ(score - mobility(), c.withoutMobility) << c.what << ": " << c.fen;
    }
}

// Apart from the king-capture exit the score only changes its sign with the
// side to move.
TEST_F(Evaluation, SideToMoveOnlyFlipsTheSign) {
    const char* fens[] = {
        "rnbqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
        "r1b2k1r/p4pbp/nq1p1Q2/2pP4/1p2R2N/6P1/P3PPBP/4K2R w - -",
        "7r/p5p1/5k2/P2pNp1P/1P1P2p1/6K1/5P2/8 w - -",
        "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -",
    };
    for (const char* fen : fens) {
        Position white = fromFen(fen);
        Position black = white;
        black.onMove = 1;
        EXPECT_EQ(evaluate(black, 0), -evaluate(white, 0)) << fen;
    }
}

TEST_F(Evaluation, KingCaptureScoresTheDistanceFromTheRoot) {
    // The rook on a1 attacks the black king on a8 with White to move.
    const Position pos = fromFen("k7/8/8/8/8/8/8/R6K w - -");
    rootDepth = 40;
    EXPECT_EQ(evaluate(pos, 40), 32700);
    EXPECT_EQ(evaluate(pos, 20), 32680);
    EXPECT_EQ(evaluate(pos, -10), 32650);
    // With Black to move nobody can take a king: an ordinary score.
    Position other = pos;
    other.onMove = 1;
    EXPECT_LT(evaluate(other, 40), 30000);
}

// Sets are counted with the processor's population count where it has one;
// the portable count gives the same scores.
TEST_F(Evaluation, PortableCountScoresAlike) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
        "6k1/5p2/1p2pPp1/pP1pP1P1/P2P4/8/2PPP3/6K1 b - -",  // doubled and defended pawns
        "2kr3r/ppp2ppp/8/8/8/8/PP3PPP/QQ2RRK1 w - -",
    };
    if (!setsCountedByProcessor) GTEST_SKIP() << "the evaluation counts one way only here";
    for (const char* fen : fens) {
        const int processor = evaluate(fromFen(fen), 0);
        setsCountedByProcessor = false;
        EXPECT_EQ(evaluate(fromFen(fen), 0), processor) << fen;
        setsCountedByProcessor = true;
    }
}
