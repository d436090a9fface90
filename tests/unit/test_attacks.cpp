// Attack maps: per-piece attack sets, the two side unions, pawn attacks only
// onto occupied squares and the en-passant square, no wrap at the edges.
#include "moves_fixture.h"

using namespace movetest;

namespace {

class Attacks : public MovesTest {};

Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard b = 0;
    for (const char* n : names) b |= squareMask[sq(n)];
    return b;
}

}  // namespace

TEST_F(Attacks, StartPositionUnionHoldsOnlyThePiecesBehindThePawns) {
    computeAttacks(fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
    // Knights reach rank 3; everything else hits its own men on ranks 1 and 2.
    EXPECT_EQ(wAttacks, squares({"a3", "c3", "f3", "h3", "a2", "b2", "c2", "d2", "e2", "f2", "g2",
                                 "h2", "b1", "c1", "d1", "e1", "f1", "g1"}));
    EXPECT_EQ(pieceAttacks[sq("e2")], 0u);  // a pawn with nothing to hit
    EXPECT_EQ(pieceAttacks[sq("a1")], squares({"a2", "b1"}));
    EXPECT_EQ(pieceAttacks[sq("d1")], squares({"c1", "c2", "d2", "e2", "e1"}));
    EXPECT_EQ(pieceAttacks[sq("e4")], 0u);  // empty square
}

TEST_F(Attacks, PawnsAttackTheEnPassantSquareOfEitherColour) {
    // After e2-e4: the black pawns beside e4 have e3; with the status set, a
    // white pawn on d5 also has e6, the square White would take on.
    computeAttacks(fromFen("4k3/8/8/3P4/3pPp2/8/8/4K3 b - e3"));
    EXPECT_EQ(pieceAttacks[sq("d4")], squares({"e3"}));
    EXPECT_EQ(pieceAttacks[sq("f4")], squares({"e3"}));
    EXPECT_EQ(pieceAttacks[sq("d5")], squares({"e6"}));
    EXPECT_TRUE(bAttacks & squares({"e3"}));
    // Without the status no empty square is pawn-attacked.
    computeAttacks(fromFen("4k3/8/8/3P4/3pPp2/8/8/4K3 b - -"));
    EXPECT_EQ(pieceAttacks[sq("d4")], 0u);
    EXPECT_EQ(pieceAttacks[sq("d5")], 0u);
}

TEST_F(Attacks, EdgePawnsDoNotWrapAroundTheBoard) {
    // a2 and h2 each have a target inward; h4 and (for h2) a2 would be the
    // wrapped squares, both occupied.
    computeAttacks(fromFen("4k3/8/8/8/7n/1n4n1/P6P/4K3 w - -"));
    EXPECT_EQ(pieceAttacks[sq("a2")], squares({"b3"}));
    EXPECT_EQ(pieceAttacks[sq("h2")], squares({"g3"}));
    computeAttacks(fromFen("4k3/p6p/1N4N1/N7/8/8/8/4K3 b - -"));
    EXPECT_EQ(pieceAttacks[sq("a7")], squares({"b6"}));
    EXPECT_EQ(pieceAttacks[sq("h7")], squares({"g6"}));
}

TEST_F(Attacks, SlidersStopAtTheFirstPieceAndIncludeIt) {
    computeAttacks(fromFen("7k/8/8/8/8/8/N6K/R7 w - -"));
    EXPECT_EQ(pieceAttacks[sq("a1")], squares({"a2", "b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
    computeAttacks(fromFen("7k/8/8/3p4/8/1Q6/8/7K w - -"));
    EXPECT_EQ(pieceAttacks[sq("b3")] & squares({"c4", "d5", "e6"}), squares({"c4", "d5"}));
}

TEST_F(Attacks, SideWithoutAKingStillGetsItsAttacks) {
    const Position pos = fromFen("8/8/8/8/8/8/8/R3k3 w - -");
    ASSERT_EQ(pos.wKingSquare, NO_KING);
    computeAttacks(pos);
    EXPECT_TRUE(wAttacks & squares({"e1"}));
    EXPECT_EQ(bAttacks, kingAttacks[sq("e1")]);
}
