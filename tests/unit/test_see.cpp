// Static exchange evaluation: the classic exchanges, direct attackers only, and
// a capture by Black giving exactly what its colour-mirrored White twin gives.
#include <gtest/gtest.h>

#include <string>

#include "eval/eval.h"
#include "search_fixture.h"

namespace {

class Exchange : public SearchTest {};

// The exchange value of the capture given in coordinate text.
int exchangeOf(const std::string& fen, const std::string& move) {
    const Position pos = fromFen(fen);
    const Move m = findMove(pos, move);  // generation leaves the attack maps of pos
    EXPECT_NE(m, 0u) << move << " in " << fen;
    return m ? staticExchange(m, pos) : 0;
}

}  // namespace

TEST_F(Exchange, KnownExchangesForBothColours) {
    struct Case {
        const char* fen;
        const char* move;
        int value;
        const char* what;
    } cases[] = {
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4d5", 300, "pawn takes an undefended knight"},
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w - -", "d1d5", -800, "queen takes a pawn a pawn defends"},
        {"4k3/8/4p3/3b4/8/4N3/8/4K3 w - -", "e3d5", 0, "knight takes a bishop a pawn defends"},
        {"8/8/8/4k3/3r4/4P3/8/4K3 w - -", "e3d4", 400, "pawn takes a rook only the king defends"},
        // The rook on d1 stands behind d2 and does not take part.
        {"3r2k1/8/8/3r4/8/8/3R4/3R2K1 w - -", "d2d5", 0, "rooks: the one behind is not counted"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0, "en passant that nobody answers"},
        // The fault this engine mends: Black's queen must not score +100 here.
        {"3qk3/8/8/8/3P4/4P3/8/4K3 b - -", "d8d4", -800, "Black: queen takes a defended pawn"},
        {"4k3/8/8/4p3/3P4/8/8/4K3 b - -", "e5d4", 100, "Black: pawn takes an undefended pawn"},
        {"4k3/3q4/8/3p4/4P3/8/8/3RK3 w - -", "e4d5", 100,
         "pawn takes pawn, the queen retakes, the rook retakes"},
    };
    for (const Case& c : cases) EXPECT_EQ(exchangeOf(c.fen, c.move), c.value) << c.what;
}

TEST_F(Exchange, TheSeeCommandPosition) {
    // Black's pawn e6 takes the rook d5; White's pawn, Black's knight and
    // White's other rook follow: 500 - 100 = 400 for Black.
    const Position pos = fromFen("k7/3R4/4p3/3R4/2P5/2n5/8/K7 b - -");
    Move list[MOVE_LIST_SIZE];
    ASSERT_GT(genLegalMoves(pos, list), 8);
    EXPECT_EQ(moveFrom(list[8]), 43);
    EXPECT_EQ(staticExchange(list[8], pos), 400);
}

// Every capture of these positions scores what the same capture scores in the
// colour-mirrored position, whichever side makes it.
TEST_F(Exchange, EveryCaptureAgreesWithItsMirroredTwin) {
    const char* fens[] = {
        "rnbqkb1r/pppp1ppp/5n2/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
        "r1b2k1r/p4pbp/nq1p1Q2/2pP4/1p2R2N/6P1/P3PPBP/4K2R w - -",
        "7r/p5p1/5k2/P2pNp1P/1P1P2p1/6K1/5P2/8 w - -",
        "5r2/8/R4n2/5k2/2P5/4P3/PB2KP2/8 w - -",
        "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -",
        "r4rk1/n1pp1ppp/p7/1pqPp3/6n1/PB1PPN1P/1PP3P1/R3QRK1 b - -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "k7/3R4/4p3/3R4/2P5/2n5/8/K7 b - -",
        "2r1r1k1/pp1q1ppp/2n1bn2/3p4/3P4/2NBBN2/PP1Q1PPP/2R1R1K1 w - -",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
    };
    int compared = 0;
    for (const char* fen : fens) {
        for (const std::string& f : {std::string(fen), mirrorFen(fen)}) {
            const Position pos = fromFen(f);
            const Position twin = fromFen(mirrorFen(f));
            Move list[MOVE_LIST_SIZE], twinList[MOVE_LIST_SIZE];
            genLegalMoves(twin, twinList);
            int twinValue[64][64] = {};
            bool twinCapture[64][64] = {};
            for (int i = 0; twinList[i]; ++i) {
                if (!moveCaptured(twinList[i])) continue;
                twinCapture[moveFrom(twinList[i])][moveTo(twinList[i])] = true;
                twinValue[moveFrom(twinList[i])][moveTo(twinList[i])] =
                    staticExchange(twinList[i], twin);
            }
            genLegalMoves(pos, list);
            for (int i = 0; list[i]; ++i) {
                if (!moveCaptured(list[i])) continue;
                const int from = mirrorSquare(moveFrom(list[i]));
                const int to = mirrorSquare(moveTo(list[i]));
                ASSERT_TRUE(twinCapture[from][to]) << f;
                char text[6];
                moveToText(text, list[i]);
                EXPECT_EQ(staticExchange(list[i], pos), twinValue[from][to]) << text << " in " << f;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 50);
}
