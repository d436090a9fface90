// Move generation: the fixed board order of the list, promotions, and the
// legality rules (pins, en passant, castling, check and double check).
#include "moves_fixture.h"

using namespace movetest;

namespace {

class MoveGen : public MovesTest {};

}  // namespace

TEST_F(MoveGen, StartPositionOrderKnightsThenSinglePushesThenDoublePushes) {
    EXPECT_EQ(legalLine("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"),
              "g1f3 g1h3 b1a3 b1c3 a2a3 b2b3 c2c3 d2d3 e2e3 f2f3 g2g3 h2h3 "
              "a2a4 b2b4 c2c4 d2d4 e2e4 f2f4 g2g4 h2h4");
}

TEST_F(MoveGen, PromotionsComeQueenRookKnightBishopAndCapturesBeforePushes) {
    // The pawn takes on d8 (higher square first), then on f8, then pushes.
    const Position pos = fromFen("3r1n2/4P3/8/8/8/8/8/K6k w - -");
    MoveList pawn;
    for (Move m : legalMoves(pos))
        if (moveFrom(m) == sq("e7")) pawn.moves[pawn.count++] = m;
    EXPECT_EQ(line(pawn),
              "e7d8q e7d8r e7d8n e7d8b e7f8q e7f8r e7f8n e7f8b e7e8q e7e8r e7e8n e7e8b");
    ASSERT_EQ(pawn.count, 12);
    EXPECT_EQ(pawn[0], makeMoveWord(sq("e7"), W_PAWN, sq("d8"), B_ROOK, W_QUEEN));
    EXPECT_EQ(moveSpecial(pawn[6]), W_KNIGHT);
    EXPECT_EQ(moveSpecial(pawn[11]), W_BISHOP);
    // Black promotes with its own codes.
    const Position black = fromFen("k6K/8/8/8/8/8/p7/8 b - -");
    const Move queen = findMove(black, "a2a1q");
    EXPECT_EQ(moveSpecial(queen), B_QUEEN);
    EXPECT_EQ(moveSpecial(findMove(black, "a2a1n")), B_KNIGHT);
}

TEST_F(MoveGen, EnPassantIsAPawnCaptureWithNothingCaptured) {
    // After 1. e4 d5 2. e5 f5.
    const char* fen = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6";
    const Position pos = fromFen(fen);
    const Move ep = findMove(pos, "e5f6");
    EXPECT_EQ(ep, makeMoveWord(sq("e5"), W_PAWN, sq("f6"), EMPTY));
    // Among the captures: before every push.
    const std::string moves = legalLine(fen);
    EXPECT_LT(moves.find("e5f6"), moves.find("a2a3"));
    EXPECT_LT(moves.find("e5f6"), moves.find("e5e6"));
}

TEST_F(MoveGen, LegalityCases) {
    const struct {
        const char* fen;
        const char* move;
        bool legal;
        const char* why;
    } cases[] = {
        {"8/8/8/KPp4r/8/8/8/7k w - c6", "b5c6", false, "both pawns leave the king's rank"},
        {"8/8/8/KPp5/8/8/8/7k w - c6", "b5c6", true, "the same without the rook"},
        {"7k/8/8/8/kpP4R/8/8/7K b - c3", "b4c3", false, "the mirrored case for Black"},
        {"7k/b7/8/1Pp5/3K4/8/8/8 w - c6", "b5c6", false,
         "taking the checking pawn opens the bishop's diagonal"},
        {"7k/8/8/1Pp5/3K4/8/8/8 w - c6", "b5c6", true, "taking the checking pawn en passant"},
        {"4k3/8/8/8/1b6/8/3P4/4K3 w - -", "d2d3", false, "a pawn pinned on a diagonal"},
        {"4k3/8/8/8/1b6/2P5/8/4K3 w - -", "c3b4", true, "taking the pinner"},
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - -", "e2e5", true, "moving along the pin line"},
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - -", "e2d2", false, "leaving the pin line"},
        {"4k3/8/8/8/8/8/7p/4K2R w K -", "e1g1", false, "a pawn on h2 hits g1"},
        {"4k3/8/8/8/8/7p/8/4K2R w K -", "e1g1", true, "a pawn on h3 hits nothing there"},
        {"4k3/8/8/8/8/8/p7/R3K3 w Q -", "e1c1", true, "a pawn on a2 hits only b1"},
        {"r3k3/P7/8/8/8/8/8/4K3 b q -", "e8c8", true, "a pawn on a7 hits only b8"},
        {"4k3/8/8/8/8/8/8/4K2R w K -", "e1g1", true, "castling with the path free"},
        {"4k3/8/8/8/8/8/8/4KN1R w K -", "e1g1", false, "a piece on f1"},
        {"4k3/8/8/8/8/8/8/4K2N w K -", "e1g1", false, "no rook on h1"},
        {"4k3/8/8/8/8/8/8/4K2R w - -", "e1g1", false, "no right"},
        {"4k3/8/8/8/8/5r2/8/4K2R w K -", "e1g1", false, "f1 attacked"},
        {"4k3/8/8/8/8/8/8/R3K2r w Q -", "e1c1", false, "the king in check"},
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", true, "only b1 attacked"},
        {"4r2k/8/8/8/8/8/4K3/8 w - -", "e2e1", false, "stepping back along the rook's file"},
        {"4r2k/8/8/8/8/8/4K3/8 w - -", "e2d1", true, "stepping off the file"},
        {"4r2k/8/8/8/8/8/4K3/8 w - -", "e2e3", false, "toward the rook, still on its file"},
        {"7k/8/8/8/3p4/4K3/8/8 w - -", "e3f2", true, "stepping away from a checking pawn"},
        {"7k/8/8/8/3p4/4K3/8/8 w - -", "e3c3", false, "onto the pawn's other square"},
        {"4k3/8/8/8/8/8/4q3/4K3 w - -", "e1e2", true, "taking an unprotected checker"},
        {"4k3/8/8/8/8/5b2/4q3/4K3 w - -", "e1e2", false, "the checker is protected"},
        {"4k3/8/8/8/8/8/4r3/3BK3 w - -", "d1e2", true, "a piece takes the checker"},
        {"4k3/8/8/8/4r3/8/8/3BK3 w - -", "d1e2", true, "a piece blocks the check"},
        {"4k3/8/8/8/4r3/8/8/3BK3 w - -", "d1c2", false, "a move that ignores the check"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contains(legalLine(c.fen), c.move), c.legal) << c.why << ": " << c.fen;
}

TEST_F(MoveGen, DoubleCheckLeavesOnlyKingMoves) {
    // Rook a1 along the rank and knight f3 both check; the bishop could take
    // the rook, but only the king may move. f1 lies behind the king on the
    // rook's line; d2 is the knight's.
    const Position pos = fromFen("4k3/8/8/8/8/5n2/1B6/r3K3 w - -");
    EXPECT_EQ(line(legalMoves(pos)), "e1e2 e1f2");
    EXPECT_EQ(inCheck, 1);
    // Double check with nowhere to go: an empty list, still in check.
    EXPECT_EQ(legalMoves(fromFen("7k/8/8/8/8/3n4/3PPP2/r3KB2 w - -")).count, 0);
    EXPECT_EQ(inCheck, 1);
}

TEST_F(MoveGen, CheckFlagFollowsTheLastGeneration) {
    legalMoves(fromFen("4k3/8/8/8/8/8/4q3/4K3 w - -"));
    EXPECT_EQ(inCheck, 1);
    legalMoves(fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
    EXPECT_EQ(inCheck, 0);
}

TEST_F(MoveGen, ASideWithoutAKingHasNoMoves) {
    const Position pos = fromFen("8/8/8/8/8/8/3P4/4k3 w - -");
    inCheck = 1;
    const uint64_t before = mgnodes;
    Move list[MOVE_LIST_SIZE];
    list[0] = 12345;
    EXPECT_EQ(genLegalMoves(pos, list), 0);
    EXPECT_EQ(list[0], 0u);
    EXPECT_EQ(inCheck, 0);
    EXPECT_EQ(mgnodes, before + 1);
    EXPECT_EQ(genPseudoMoves(pos, list), 0);
    EXPECT_EQ(mgnodes, before + 2);
}

TEST_F(MoveGen, PseudoLegalListKeepsMovesThatLeaveTheKingAttacked) {
    // The pinned knight's moves are pseudo-legal, not legal; the list ends in 0.
    const Position pos = fromFen("4k3/8/8/8/8/4K3/4N3/4r3 w - -");
    const MoveList pseudo = pseudoMoves(pos);
    EXPECT_EQ(pseudo.moves[pseudo.count], 0u);
    EXPECT_TRUE(contains(line(pseudo), "e2c3"));
    EXPECT_FALSE(contains(line(legalMoves(pos)), "e2c3"));
    EXPECT_EQ(legalMoves(pos).count, pseudo.count - 6);
}

TEST_F(MoveGen, AnImpossibleCrowdOfQueensFillsAtMost250Entries) {
    // Eighteen white queens have far more moves than a list holds; the list
    // stops at 250 and the words after its terminator are not touched.
    const Position pos = fromFen("Q4QQ1/3Q3Q/1Q5Q/4Q2Q/2Q4Q/Q6Q/3Q3k/KQ3QQQ w - -");
    for (auto generate : {genPseudoMoves, genLegalMoves}) {
        Move list[MOVE_LIST_SIZE];
        for (Move& m : list) m = 0xDEADBEEF;
        EXPECT_EQ(generate(pos, list), 250);
        EXPECT_EQ(list[250], 0u);
        for (int i = 251; i < MOVE_LIST_SIZE; ++i) EXPECT_EQ(list[i], 0xDEADBEEFu) << i;
    }
}

TEST_F(MoveGen, CapturesAreTheCapturesOfTheLegalListInItsOrder) {
    // On the attack maps of the position: what the quiescence search uses.
    std::vector<std::string> fens;
    for (const SuiteLine& entry : perftSuite()) fens.push_back(entry.fen);
    fens.insert(fens.end(), {
                                "4k3/8/8/8/1b6/8/3N4/4K2r w - -",   // check: take or block
                                "4k3/8/8/8/1b6/8/4r3/4K3 w - -",    // double check
                                "4k3/4r3/8/8/8/2n5/4N3/4K3 w - -",  // pinned knight
                                "3r1n2/4P3/8/8/8/8/8/K6k w - -",    // capture-promotions
                                "8/8/8/KPp4r/8/8/8/7k w - c6",      // en passant pinned
                                "Q4QQ1/3Q3Q/1Q5Q/4Q2Q/2Q4Q/Q6Q/3Q3k/KQ3QQQ w - -",  // a full list
                            });
    for (const std::string& fen : fens) {
        const Position pos = fromFen(fen);
        MoveList expected;
        for (Move m : legalMoves(pos))
            if (moveCaptured(m)) expected.moves[expected.count++] = m;
        computeAttacks(pos);
        Move list[MOVE_LIST_SIZE];
        const int n = genLegalCaptures(pos, list);
        MoveList captures;
        for (int i = 0; i < n; ++i) captures.moves[captures.count++] = list[i];
        EXPECT_EQ(list[n], 0u) << fen;
        EXPECT_EQ(line(captures), line(expected)) << fen;
    }
}
