// Board: square encodings, tables, random numbers and keys, FEN in and out,
// display and the consistency checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/position.h"
#include "shell/engine_state.h"

namespace {

// Fixture for the tests below. They work with the engine's real tables and globals, so what one
// test leaves in a global such as fixedDepth or epdBestMove is still there for the next.
class Board : public ::testing::Test {
   protected:
    // Runs once, before the first test of the suite. The expected sets need it as much as the
    // engine does: squares() builds them from squareMask.
    static void SetUpTestSuite() { initTables(); }
};

// Squares count from h1 = 0 along the rank to a1 = 7, then up the board to a8 = 63. For e4 this
// gives 8 * 3 + 3 = 27. The name must be a lower-case file letter followed by a rank digit, as
// nothing is checked.
int sq(const char* name) {
    return 8 * (name[1] - '1') + ('h' - name[0]);
}

// Gives the bit index of a board with exactly one bit set, counted from the least significant bit.
// An empty board or one with several bits matches no single-bit value and gives -1, so a wrong
// mask fails the comparison instead of passing by its first bit.
int bitOf(Bitboard b) {
    for (int i = 0; i < 64; ++i)
        if (b == (1ULL << i)) return i;
    return -1;
}

Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard b = 0;
    for (const char* n : names) b |= squareMask[sq(n)];
    return b;
}

// Reads a FEN into a zeroed position, so fields the reader leaves alone compare equal between
// runs. The reader's messages are captured and handed over through output when the caller wants
// them. EPD operations in the text also write engine globals, which outlive the returned position.
// Must not be called while another stdout capture is open, because GoogleTest allows one at a
// time.
Position fromFen(const char* fen, std::string* output = nullptr, FenFaults* faults = nullptr) {
    Position pos{};
    testing::internal::CaptureStdout();
    FenFaults found = readFen(fen, pos);
    if (faults) *faults = found;
    std::string out = testing::internal::GetCapturedStdout();
    if (output) *output = out;
    return pos;
}

std::string fenOf(const Position& pos) {
    char buf[256];
    writeFen(buf, pos);
    return buf;
}

}  // namespace

// Pins exact key values, so a change to the generator or to the order of the draws shows up here.
// The rook key guards a later draw than the pawn key does.
TEST_F(Board, GeneratorStartsWithKnownDrawsAndKeys) {
    // The keys are drawn first, so the generator's opening values are the first
    // key halves: a white pawn on h1 gets the first 64-bit draw.
    EXPECT_EQ(pieceKeys[W_PAWN][0], 0x4890D6A4039B11BFULL);
    // The cast keeps the low 32 bits and the shift below brings down the high ones, which pins the
    // order of the two halves within a key.
    EXPECT_EQ(uint32_t(pieceKeys[W_PAWN][0]), 0x039B11BFu);
    EXPECT_EQ(uint32_t(pieceKeys[W_PAWN][0] >> 32), 0x4890D6A4u);
    EXPECT_EQ(uint32_t(pieceKeys[W_ROOK][0]), 0x37539B8Au);
    EXPECT_EQ(uint32_t(pieceKeys[W_ROOK][0] >> 32), 0xA7E3A104u);
}

// Each arrangement lays one kind of line out in neighbouring bits. In l90 the a-file runs from bit
// 0 (a1) to bit 7 (a8); in a1h8 the long diagonal runs from bit 28 (a1) to bit 35 (h8), and in
// h1a8 the other one from bit 28 (a8) to bit 35 (h1). The ordinary board is simply bit 63 -
// square, so e1, square 3, is bit 60.
TEST_F(Board, SquareBitsInAllFourArrangements) {
    struct Case {
        const char* name;
        int ordinary, a1h8, h1a8, l90;
    } cases[] = {
        {"e1", 60, 54, 53, 32}, {"a1", 56, 28, 63, 0},  {"h8", 7, 35, 0, 63},
        {"a8", 0, 0, 28, 7},    {"h1", 63, 63, 35, 56},
    };
    for (const Case& c : cases) {
        int s = sq(c.name);
        EXPECT_EQ(bitOf(squareMask[s]), c.ordinary) << c.name;
        EXPECT_EQ(bitOf(squareMaskA1H8[s]), c.a1h8) << c.name;
        EXPECT_EQ(bitOf(squareMaskH1A8[s]), c.h1a8) << c.name;
        EXPECT_EQ(bitOf(squareMaskL90[s]), c.l90) << c.name;
    }
}

// The arguments are from, piece, to, captured piece and special, and each accessor must return its
// own field unchanged.
TEST_F(Board, MoveWordFields) {
    // Black pawn b2 takes a white rook on a1 and promotes to a knight.
    Move m = makeMoveWord(sq("b2"), B_PAWN, sq("a1"), W_ROOK, B_KNIGHT);
    EXPECT_EQ(moveFrom(m), 14);
    EXPECT_EQ(movePiece(m), 17);
    EXPECT_EQ(moveTo(m), 7);
    EXPECT_EQ(moveCaptured(m), 6);
    EXPECT_EQ(moveSpecial(m), 18);
    // The full words fix the layout: from starts at bit 16, the piece at bit 11 and the target at
    // bit 5. Here 3 << 16 is 0x30000, 3 << 11 is 0x1800 and 1 << 5 is 0x20, which together make
    // 0x31820; the castling mark is the 0x40000000 on top.
    EXPECT_EQ(makeMoveWord(sq("e1"), W_KING, sq("g1"), 0, CASTLE_KING_SIDE), 0x40031820u);
    EXPECT_EQ(makeMoveWord(sq("e1"), W_KING, sq("c1"), 0, CASTLE_QUEEN_SIDE), 0x800318A0u);
    // Black's king has code 19 and stands on square 59, so the same layout gives 0x3B0000 + 0x9800
    // + (57 << 5 = 0x720) = 0x3B9F20.
    EXPECT_EQ(makeMoveWord(sq("e8"), B_KING, sq("g8"), 0, CASTLE_KING_SIDE), 0x403B9F20u);
    EXPECT_EQ(makeMoveWord(sq("e8"), B_KING, sq("c8"), 0, CASTLE_QUEEN_SIDE), 0x803B9FA0u);
}

TEST_F(Board, LeaperAndLineTables) {
    EXPECT_EQ(kingAttacks[sq("h1")], squares({"g1", "g2", "h2"}));
    EXPECT_EQ(knightAttacks[sq("a1")], squares({"b3", "c2"}));
    EXPECT_EQ(knightAttacks[sq("e4")], squares({"d6", "f6", "c5", "g5", "c3", "g3", "d2", "f2"}));
    // The two end squares are left out. The set is therefore empty both for neighbours and for
    // squares that share no line, and cannot tell those cases apart; direction can, being 0 only
    // for the latter or for a square with itself.
    EXPECT_EQ(between[sq("e1")][sq("e8")], squares({"e2", "e3", "e4", "e5", "e6", "e7"}));
    EXPECT_EQ(between[sq("e1")][sq("f3")], 0u);
    EXPECT_EQ(between[sq("e1")][sq("e2")], 0u);
    EXPECT_EQ(between[sq("a1")][sq("h8")], squares({"b2", "c3", "d4", "e5", "f6", "g7"}));
    // The value is the step from one square to the next on the line: a1 is 7 and h8 is 56, so
    // seven steps of 7 lead there, and the way back has the opposite sign.
    EXPECT_EQ(direction[sq("a1")][sq("h8")], 7);
    EXPECT_EQ(direction[sq("h8")][sq("a1")], -7);
    EXPECT_EQ(direction[sq("h1")][sq("a1")], 1);
    EXPECT_EQ(direction[sq("e4")][sq("e4")], 0);
    EXPECT_EQ(direction[sq("e1")][sq("f3")], 0);
    EXPECT_EQ(bishopRays[0][sq("e4")], squares({"f3", "g2", "h1"}));  // -9: down toward h
    // Ray 3 is the opposite step, +9: e4 is 27 and d5 is 36.
    EXPECT_EQ(bishopRays[3][sq("e4")], squares({"d5", "c6", "b7", "a8"}));
}

// The lookups include the first blocker whatever its colour, as the rook with its own knight on a2
// shows. A caller that wants moves has to mask out its own men.
TEST_F(Board, SlidingLookupsStopAtTheFirstPiece) {
    // Rook on e1, another piece on b1: the rank attack reaches b1 but not a1.
    Position pos = fromFen("8/8/8/8/8/8/8/1n2R3 w - -");
    EXPECT_EQ(rankLookup(pos, sq("e1")), squares({"f1", "g1", "h1", "d1", "c1", "b1"}));
    // Rook on a1 behind a knight on a2 sees a2 and the whole first rank.
    pos = fromFen("8/8/8/8/8/8/N7/R7 w - -");
    EXPECT_EQ(fileLookup(pos, sq("a1")) | rankLookup(pos, sq("a1")),
              squares({"a2", "b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
    // A bishop on d4 with blockers on f6 and b2.
    pos = fromFen("8/8/5p2/8/3B4/8/1P6/8 w - -");
    EXPECT_EQ(diagLookupA1H8(pos, sq("d4")), squares({"e5", "f6", "c3", "b2"}));
    // Nothing stands on this diagonal, so the attack runs to both edges.
    EXPECT_EQ(diagLookupH1A8(pos, sq("d4")), squares({"e3", "f2", "g1", "c5", "b6", "a7"}));
}

TEST_F(Board, DiagonalTablesIgnoreBitsOutsideTheLine) {
    // h1 is alone on its A1H8 diagonal: nothing along it for any index.
    for (int occ = 0; occ < 256; ++occ) EXPECT_EQ(diagAttacksA1H8[sq("h1")][occ], 0u);
    // g1 shares its two-square diagonal with h2; index bits 2..7 belong to
    // other diagonals and change nothing.
    for (int occ = 0; occ < 256; occ += 4)
        EXPECT_EQ(diagAttacksA1H8[sq("g1")][occ], diagAttacksA1H8[sq("g1")][0]);
}

// Squares are numbered from the top bit, so the highest square is the lowest set bit. In the
// 16-bit table 1 gives 15 and 0x8000 gives 0; an empty word gives 16, which is outside the range
// of real positions.
TEST_F(Board, BitScanAndCount) {
    EXPECT_EQ(lastBit16[0], 16);
    EXPECT_EQ(lastBit16[1], 15);
    EXPECT_EQ(lastBit16[0x8000], 0);
    Bitboard b = squares({"h1", "a8"});
    EXPECT_EQ(highestSquare(b), 63);
    // Clears the lowest set bit, which is the highest square, a8. Scanning loops built this way
    // visit squares from a8 down to h1.
    b &= b - 1;
    EXPECT_EQ(highestSquare(b), 0);
    EXPECT_EQ(bitCount(squares({"a1", "b2", "h8"})), 3);
    EXPECT_EQ(bitCount(0), 0);
}

// File index 0 is the h-file and rank index 0 is the first rank, following the square numbering.
// The rank itself belongs to neither ranksAbove nor ranksBelow.
TEST_F(Board, PawnMasks) {
    EXPECT_EQ(fileMask[0], 0x8080808080808080ULL);
    EXPECT_EQ(fileMask[7], 0x0101010101010101ULL);
    EXPECT_EQ(ranksAbove[0], 0x00FFFFFFFFFFFFFFULL);
    EXPECT_EQ(ranksAbove[7], 0u);
    EXPECT_EQ(ranksBelow[0], 0u);
    EXPECT_EQ(ranksBelow[1], 0xFF00000000000000ULL);
    EXPECT_EQ(ranksBelow[7], 0xFFFFFFFFFFFFFF00ULL);
    // Entry 0 has no mask before it and holds mask 14 itself, not a complement; the later entries
    // checked here are the complement of the mask one below.
    EXPECT_EQ(sumDiagMaskInverse[0], sumDiagMask[14]);
    EXPECT_EQ(sumDiagMaskInverse[3], ~sumDiagMask[2]);
    EXPECT_EQ(diffDiagMaskInverse[0], diffDiagMask[14]);
    EXPECT_EQ(diffDiagMaskInverse[9], ~diffDiagMask[8]);
}

TEST_F(Board, StartPositionFields) {
    std::string out;
    Position pos = fromFen(START_FEN, &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(pos.onMove, 0);
    EXPECT_EQ(pos.castleStat, 15u);
    EXPECT_EQ(pos.wKingSquare, 3);
    EXPECT_EQ(pos.bKingSquare, 59);
    EXPECT_EQ(pos.mailbox[sq("d1")], W_QUEEN);
    EXPECT_EQ(pos.mailbox[sq("g8")], B_KNIGHT);
    // The mailbox has one slot beyond the 64 squares, and it has to stay 0.
    EXPECT_EQ(pos.mailbox[64], 0);
    EXPECT_EQ(pos.hashkey, computeHashKey(pos));
    EXPECT_EQ(fenOf(pos), START_FEN);
}

// The texts have four fields and no move counters, so the writer must reproduce them exactly. The
// two en-passant cases check that the rank comes back as 3 with Black to move and as 6 with White.
// The last text shows that a board without kings is accepted.
TEST_F(Board, FenRoundTrips) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Kq d3",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "4k3/8/8/8/8/8/8/4K3 b - -",
        "8/8/8/8/8/8/8/8 w - -",
    };
    for (const char* fen : fens) {
        Position pos = fromFen(fen);
        EXPECT_EQ(fenOf(pos), fen);
        EXPECT_EQ(pos.hashkey, computeHashKey(pos));
        // Opened only after fromFen has closed its own capture.
        testing::internal::CaptureStdout();
        EXPECT_EQ(checkOccupancy(pos), 1) << fen;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST_F(Board, EnPassantAndRightsFields) {
    // The low four bits are the rights: K 1, Q 2, k 4, q 8. An en-passant square adds 128 and 16
    // times its file, counted from h = 0, so e3 adds 128 + 3 * 16 and a6 adds 128 + 7 * 16. The
    // rank is not stored.
    EXPECT_EQ(fromFen("8/8/8/8/4P3/8/8/8 b KQkq e3").castleStat, 15u + 128 + 48);
    EXPECT_EQ(fromFen("8/8/8/8/8/8/8/8 w Kq a6").castleStat, 9u + 128 + 112);
    Position empty = fromFen("8/8/8/8/8/8/8/8 w - -");
    EXPECT_EQ(empty.castleStat, 0u);
    EXPECT_EQ(empty.wKingSquare, NO_KING);
    EXPECT_EQ(empty.bKingSquare, NO_KING);
    EXPECT_EQ(empty.wPieces | empty.bPieces, 0u);
}

TEST_F(Board, KeysDifferBySideAndRights) {
    Position w = fromFen("4k3/8/8/8/8/8/8/4K3 w - -");
    Position b = fromFen("4k3/8/8/8/8/8/8/4K3 b - -");
    // The pieces and rights are the same, so their keys cancel in the XOR and the side key alone
    // remains.
    EXPECT_EQ(w.hashkey ^ b.hashkey, sideKey);
    Position none = fromFen("r3k2r/8/8/8/8/8/8/R3K2R w - -");
    Position all = fromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    // Both ends of the castling table take part, so the test holds whether or not the entry for no
    // rights is zero.
    EXPECT_EQ(none.hashkey ^ all.hashkey, castleKey[0] ^ castleKey[15]);
}

// The board field is read from its end, h1 first, which explains the messages. A short rank 8 is
// read last with no '/' after it and prints nothing. An unknown character takes up one square: 7X
// still fills its rank, while 9 leaves the count at 41 and then 49 at the next two slashes, hence
// two messages. The fault texts are found independently of the messages, so a silent text can
// still be reported to the caller.
TEST_F(Board, FenMessages) {
    // Besides the printed messages: the fault the reader reports for a caller
    // that refuses the text, in the board field and in the EPD operations.
    struct Case {
        const char* fen;
        const char* output;
        // The empty defaults mean that no fault is expected, so rows that give only a text and its
        // output also check that none is reported.
        const char* board = "";
        const char* operations = "";
    } cases[] = {
        // A short row: the message comes at the '/' after it, later squares shift.
        {"8/7/8/8/8/8/8/8 w - -", "Error(Bad FEN): not 8 per row\n",
         "rank 7 does not hold 8 squares"},
        // The count follows the reading algorithm: the squares do not realign,
        // so every '/' read after a short first rank finds the count off a
        // multiple of 8 again, seven messages for seven '/'.
        {"8/8/8/8/8/8/8/7 w - -",
         "Error(Bad FEN): not 8 per row\nError(Bad FEN): not 8 per row\n"
         "Error(Bad FEN): not 8 per row\nError(Bad FEN): not 8 per row\n"
         "Error(Bad FEN): not 8 per row\nError(Bad FEN): not 8 per row\n"
         "Error(Bad FEN): not 8 per row\n",
         "rank 1 does not hold 8 squares"},
        {"7/8/8/8/8/8/8/8 w - -", "", "rank 8 does not hold 8 squares"},
        {"p8/8/8/8/8/8/8/8 w - -", "Error(Bad FEN): more than 64 squares, extra pieces ignored\n",
         "rank 8 does not hold 8 squares"},
        {"8/8/8/8/8/8/8/7X w - -", "Error (Unknown FEN character X)\n",
         "rank 1 holds an unknown character"},
        {"8/8/9/8/8/8/8/8 w - -",
         "Error (Unknown FEN character 9)\nError(Bad FEN): not 8 per row\n"
         "Error(Bad FEN): not 8 per row\n",
         "rank 6 holds an unknown character"},
        {"8/8/8/8/8/8/8/8/8 w - -", "", "the board field has 9 ranks, not 8"},
        {"8/8/8/8/8/8/8 w - -", "", "the board field has 7 ranks, not 8"},
        {"64 w - -", "", "the board field has 1 rank, not 8"},
        {"", "Error: Invalid FEN color()\n", "no board field"},
        {"8/8/8/8/8/8/8/8 x - -", "Error: Invalid FEN color(x)\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "not parsed:0 1\n"},
        {"8/8/8/8/8/8/8/8 w - - bm Qd1+; id \"WAC 001\";", "parsed: bm=Qd1+\nparsed: id=\"WAC\n"},
        {"8/8/8/8/8/8/8/8 w - - bm e4 d4;", "parsed: bm=e4\nparsed: bm=d4\n"},
        {"8/8/8/8/8/8/8/8 w - - bm e4\n", "parsed: bm=e4\n"},
        {"8/8/8/8/8/8/8/8 w - - x; y", "Error: NULL token\n", "", "an empty EPD operation"},
        {"8/8/8/8/8/8/8/8 w - - sd -3;", "searchDepth set at 0\n"},  // a depth has no sign
    };
    for (const Case& c : cases) {
        std::string out;
        FenFaults faults;
        fromFen(c.fen, &out, &faults);
        EXPECT_EQ(out, c.output) << c.fen;
        EXPECT_STREQ(faults.board, c.board) << c.fen;
        EXPECT_STREQ(faults.operations, c.operations) << c.fen;
    }
    std::string out;
    fromFen("8/8/8/8/8/8/8/8 w - - bm e4 d4;", &out);
    // Both operands are printed as parsed, but the first one is kept.
    EXPECT_STREQ(epdBestMove, "e4");
}

TEST_F(Board, EpdDepthOperation) {
    fixedDepth = 0;
    std::string out;
    fromFen("8/8/8/8/8/8/8/8 w - - sd 7;", &out);
    EXPECT_EQ(fixedDepth, 7);
    EXPECT_EQ(out, "searchDepth set at 7\n");
    fromFen("8/8/8/8/8/8/8/8 w - - sd x;", &out);
    // A word without digits still overwrites the depth of 7 set above, with 0.
    EXPECT_EQ(fixedDepth, 0);
    // A depth has no sign, stops at the first other character and keeps the
    // first nine digits of a longer number.
    const struct {
        const char* word;
        int depth;
    } cases[] = {
        {"-3", 0}, {"+3", 0}, {"12x", 12}, {"1234567890123", 123456789}, {"00000000000042", 42},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a reader that left the depth untouched would fail even where 0 is
        // expected.
        fixedDepth = -1;
        fromFen((std::string("8/8/8/8/8/8/8/8 w - - sd ") + c.word + ";").c_str(), &out);
        EXPECT_EQ(fixedDepth, c.depth) << c.word;
    }
    // The depth is an engine global and would otherwise carry over into later tests.
    fixedDepth = 0;
}

TEST_F(Board, MalformedFenNeverOverruns) {
    // Too many squares: the extra pieces are reported and not placed.
    std::string out;
    Position pos = fromFen(
        "pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/"
        "pppppppp/KQ w - -",
        &out);
    EXPECT_NE(out.find("more than 64 squares"), std::string::npos);
    // The text holds 66 pieces. Q and K take the first two squares, 62 pawns fill the rest and the
    // last two pawns are dropped.
    EXPECT_EQ(bitCount(pos.bPawn), 62);  // the reversed field puts K and Q first
    // The slot just past the board would show a piece written one square too far.
    EXPECT_EQ(pos.mailbox[64], 0);
    // Texts that end early: no colour, no rights, no en passant.
    pos = fromFen("4k3/8/8/8/8/8/8/4K3", &out);
    // A missing colour leaves 2 here, a value different from White's 0.
    EXPECT_EQ(pos.onMove, 2);
    EXPECT_EQ(pos.castleStat, 0u);
    pos = fromFen("4k3/8/8/8/8/8/8/4K3 w", &out);
    EXPECT_EQ(pos.onMove, 0);
    EXPECT_EQ(pos.castleStat, 0u);
    pos = fromFen("4k3/8/8/8/8/8/8/4K3 w KQ", &out);
    EXPECT_EQ(pos.castleStat, 3u);
    pos = fromFen("4k3/8/8/8/8/8/8/4K3 w - e", &out);
    // The file letter alone is enough, since the rank is not part of the status.
    EXPECT_EQ(pos.castleStat, 128u + 48);
    pos = fromFen("", &out);
    EXPECT_EQ(pos.wPieces | pos.bPieces, 0u);
    // A very long operation is cut to the buffer.
    std::string longOp = "8/8/8/8/8/8/8/8 w - - id " + std::string(600, 'x') + ";";
    FenFaults faults;
    fromFen(longOp.c_str(), &out, &faults);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message comes first.
    EXPECT_EQ(out.rfind("ERROR: token>255\n", 0), 0u);
    EXPECT_STREQ(faults.operations, "an EPD operation longer than 255 characters");
    // The operand is cut a second time, to the 63 characters that epdId holds.
    EXPECT_EQ(strlen(epdId), 63u);
}

TEST_F(Board, DisplayOfStartPosition) {
    Position pos = fromFen(START_FEN);
    testing::internal::CaptureStdout();
    displayBoard(pos, 1);
    std::string out = testing::internal::GetCapturedStdout();
    char key[32];
    // The key is printed in upper-case hex without leading zeros; the cast makes the argument
    // match the format on platforms where the 64-bit type is a different one.
    snprintf(key, sizeof key, "%llX", (unsigned long long)pos.hashkey);
    std::string expected = std::string("FEN: ") + START_FEN +
                           "\nfrom bitboards:\n"
                           "bR bN bB bQ bK bB bN bR \n"
                           "bP bP bP bP bP bP bP bP    castleStat: 15\n"
                           "-- -- -- -- -- -- -- --    hashkey: " +
                           key +
                           "\n"
                           "-- -- -- -- -- -- -- -- \n"
                           "-- -- -- -- -- -- -- -- \n"
                           "-- -- -- -- -- -- -- -- \n"
                           "wP wP wP wP wP wP wP wP \n"
                           "wR wN wB wQ wK wB wN wR \n";
    EXPECT_EQ(out, expected);
}

TEST_F(Board, MailboxViewShowsOddCodes) {
    Position pos = fromFen("4k3/8/8/8/8/8/8/4K3 w - -");
    // Code 4 belongs to no piece and is written to the mailbox alone. The bitboards still describe
    // the original position, so only the mailbox view can show it.
    pos.mailbox[sq("a8")] = 4;
    testing::internal::CaptureStdout();
    displayBoard(pos, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("via mailbox:\n?? -- -- -- bK -- -- --    mb[64]:0\n"), std::string::npos)
        << out;
}

TEST_F(Board, PrintBitboardOfH1) {
    testing::internal::CaptureStdout();
    // The rows run from rank 8 down with the a-file on the left, so h1, the top bit of the word,
    // is the last digit of the last row.
    printBitboard(squareMask[0]);
    std::string out = testing::internal::GetCapturedStdout();
    std::string expected = "bitboard: 8000000000000000\n";
    for (int i = 0; i < 7; ++i) expected += "00000000\n";
    expected += "00000001\n\n";
    EXPECT_EQ(out, expected);
}

TEST_F(Board, CompareBoardsReportsEachDifference) {
    Position a = fromFen(START_FEN);
    Position b = a;
    // The game ply is not part of the comparison: boards that differ only there count as equal and
    // print nothing.
    b.gamePly = 17;
    testing::internal::CaptureStdout();
    EXPECT_EQ(compareBoards(a, b), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Dropping Q turns the rights from 15 into 13 and changes the key with them. The king square
    // is then altered by hand, without touching the key or the bitboards. The second argument is
    // reported as old and the first as new.
    b = fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq -");
    b.bKingSquare = 60;
    testing::internal::CaptureStdout();
    EXPECT_EQ(compareBoards(a, b), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error: probs with castleStat: old=13, new=15\n"), std::string::npos);
    EXPECT_NE(out.find("Error: probs with bKingSquare: old=60 new=59\n"), std::string::npos);
    EXPECT_NE(out.find("Error: probs with hashkey\noldhash="), std::string::npos);
}

TEST_F(Board, CheckOccupancyFindsStaleRotations) {
    Position pos = fromFen(START_FEN);
    // e4 is empty at the start, so this sets a stray bit in one arrangement only. The exact output
    // below shows that the other boards are not blamed for it.
    pos.occupiedL90 ^= squareMaskL90[sq("e4")];
    testing::internal::CaptureStdout();
    EXPECT_EQ(checkOccupancy(pos), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in occupiedL90\n");
}
