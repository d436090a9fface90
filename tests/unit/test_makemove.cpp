// Make and unmake: every field restored, the move word restored, the key
// kept equal to the key computed from scratch, the castling and en-passant
// status, the game history record, and the refusal of a king capture.
#include "moves_fixture.h"

using namespace movetest;

namespace {

class MakeMove : public MovesTest {};

// Plays the moves (coordinate text) on pos; false when one is not legal.
bool play(Position& pos, std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        Move m = findMove(pos, text);
        if (!m || !makeMove(pos, m)) return false;
    }
    return true;
}

struct Coverage {
    int castlings[4] = {0, 0, 0, 0};  // white O-O, white O-O-O, black O-O, black O-O-O
    int enPassant[2] = {0, 0};        // by White, by Black
    int promotions[2][8] = {};        // [with capture][kind]
};

// Makes and unmakes every legal move of pos and checks the round trip; goes
// one ply deeper when depth > 1.
void roundTrips(Position& pos, int depth, Coverage& seen, const std::string& fen) {
    Move list[MOVE_LIST_SIZE];
    const int n = genLegalMoves(pos, list);
    for (int i = 0; i < n; ++i) {
        const Position before = pos;
        const Move generated = list[i];
        ASSERT_EQ(makeMove(pos, list[i]), 1) << fen << " " << text(generated);
        ASSERT_EQ(pos.hashkey, computeHashKey(pos)) << fen << " " << text(generated);
        ASSERT_EQ(pos.gamePly, before.gamePly + 1);
        ASSERT_EQ(moveHistory[before.gamePly].move, generated);
        ASSERT_EQ(moveHistory[before.gamePly].key, pos.hashkey);
        // The board after the move read back from its own FEN: the bitboards,
        // the rotated occupancies and the mailbox agree.
        char written[256];
        writeFen(written, pos);
        Position reread = fromFen(written);
        reread.gamePly = pos.gamePly;
        ASSERT_TRUE(sameFields(pos, reread)) << fen << " " << text(generated) << " -> " << written;

        const int special = moveSpecial(generated);
        const int side = before.onMove;
        if (special == CASTLE_KING_SIDE) ++seen.castlings[2 * side];
        if (special == CASTLE_QUEEN_SIDE) ++seen.castlings[2 * side + 1];
        if ((movePiece(generated) & 15) == W_PAWN && special && special < 256)
            ++seen.promotions[moveCaptured(generated) != 0][special & 7];
        if ((movePiece(generated) & 15) == W_PAWN && !moveCaptured(generated) &&
            ((moveTo(generated) - moveFrom(generated)) & 1))
            ++seen.enPassant[side];

        if (depth > 1) roundTrips(pos, depth - 1, seen, fen);
        ASSERT_EQ(unmakeMove(pos, list[i]), 1);
        ASSERT_EQ(list[i], generated) << fen << " " << text(generated);
        ASSERT_TRUE(sameFields(pos, before)) << fen << " " << text(generated);
    }
}

}  // namespace

TEST_F(MakeMove, EveryLegalMoveOfThePerftSuiteRoundTripsTwoPliesDeep) {
    Coverage seen;
    std::vector<std::string> fens;
    for (const SuiteLine& entry : perftSuite()) fens.push_back(entry.fen);
    // White takes en passant nowhere within two plies of the suite.
    fens.push_back("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6");
    for (const std::string& fen : fens) {
        Position pos = fromFen(fen);
        roundTrips(pos, 2, seen, fen);
        if (HasFatalFailure()) return;
    }
    // Every special move was among those checked.
    for (int c = 0; c < 4; ++c) EXPECT_GT(seen.castlings[c], 0) << "castling " << c;
    EXPECT_GT(seen.enPassant[0], 0);
    EXPECT_GT(seen.enPassant[1], 0);
    for (int capture = 0; capture < 2; ++capture)
        for (int kind : {W_QUEEN, W_ROOK, W_KNIGHT, W_BISHOP})
            EXPECT_GT(seen.promotions[capture][kind & 7], 0) << capture << " " << kind;
}

TEST_F(MakeMove, CastlingAndEnPassantStatus) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    const struct {
        const char* fen;
        std::initializer_list<const char*> moves;
        uint32_t status;
        const char* why;
    } cases[] = {
        {start, {"e2e4"}, 15 | 128 | (3 << 4), "a double step opens en passant on its file"},
        {start, {"g1f3"}, 15, "any other move closes it"},
        {start, {"e2e4", "e7e6"}, 15, "and so does the reply"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"e1d1"}, 12, "a king move gives up both rights"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"e1g1"}, 12, "so does castling"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"h1h5"}, 14, "a rook leaving h1 gives up O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"a1a5"}, 13, "a rook leaving a1 gives up O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", {"e8c8"}, 3, "Black castles"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
         {"h1h8"},
         14 & 11,
         "taking the rook on h8 ends that right too"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"a1a8"}, 13 & 7, "and on a8"},
    };
    for (const auto& c : cases) {
        Position pos = fromFen(c.fen);
        ASSERT_TRUE(play(pos, c.moves)) << c.why;
        EXPECT_EQ(pos.castleStat, c.status) << c.why;
        EXPECT_EQ(pos.hashkey, computeHashKey(pos)) << c.why;
    }
}

TEST_F(MakeMove, ARookReachingAnEmptiedCornerCannotCastle) {
    // The bishop takes the rook on h8, the other rook takes back: a rook
    // stands on h8 again with the king at home, but the right is gone.
    Position pos = fromFen("4k2r/7r/8/8/8/8/8/B3K3 w k -");
    ASSERT_TRUE(play(pos, {"a1h8", "h7h8", "e1d1"}));
    EXPECT_EQ(pos.castleStat & 4, 0u);
    EXPECT_EQ(pos.hashkey, computeHashKey(pos));
    EXPECT_FALSE(contains(line(legalMoves(pos)), "e8g8"));
    char fen[256];
    writeFen(fen, pos);
    EXPECT_EQ(std::string(fen), "4k2r/8/8/8/8/8/8/3K4 b - -");
}

TEST_F(MakeMove, EnPassantRemovesThePawnBehind) {
    Position pos = fromFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    const Position before = pos;
    Move m = findMove(pos, "e5d6");
    ASSERT_NE(m, 0u);
    ASSERT_EQ(makeMove(pos, m), 1);
    EXPECT_EQ(pos.bPawn, 0u);
    EXPECT_EQ(pos.mailbox[sq("d5")], EMPTY);
    EXPECT_EQ(pos.mailbox[sq("d6")], W_PAWN);
    EXPECT_EQ(pos.hashkey, computeHashKey(pos));
    // While made, the word carries the old status; unmake gives it back.
    EXPECT_EQ(moveSpecial(m), int(before.castleStat));
    unmakeMove(pos, m);
    EXPECT_EQ(moveSpecial(m), 0);
    EXPECT_TRUE(sameFields(pos, before));
}

TEST_F(MakeMove, AKingCaptureIsRefusedAndChangesNothing) {
    Position pos = fromFen("4k3/8/8/8/8/8/8/4R1K1 w - -");
    const Position before = pos;
    Move capture = makeMoveWord(sq("e1"), W_ROOK, sq("e8"), B_KING);
    const Move word = capture;
    searchError = 0;
    endSearch = 0;
    int made = 1;
    const std::string out = consoleOf([&] { made = makeMove(pos, capture); });
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(sameFields(pos, before));
    EXPECT_EQ(capture, word);
    EXPECT_EQ(searchError, 1);
    EXPECT_EQ(endSearch, 3);
    EXPECT_EQ(out.rfind("King will be captured! mgnodes=", 0), 0u) << out;
    EXPECT_NE(out.find("(R)e1e8(k) spec=0 "), std::string::npos) << out;
    searchError = 0;
    endSearch = 0;
    ply = 0;
}

TEST_F(MakeMove, KeyAfterAGameEqualsTheKeyFromScratch) {
    Position pos = fromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    // 1. e4 d5 2. exd5 Nf6 3. Bb5+ c6 4. dxc6 Qxd2+ 5. Nxd2 Kd8 6. cxb7 a5
    // 7. bxa8=Q Bg4 8. Ngf3 e5 9. O-O
    ASSERT_TRUE(play(pos, {"e2e4", "d7d5", "e4d5", "g8f6", "f1b5", "c7c6", "d5c6", "d8d2", "b1d2",
                           "e8d8", "c6b7", "a7a5", "b7a8q", "c8g4", "g1f3", "e7e5", "e1g1"}));
    EXPECT_EQ(pos.hashkey, computeHashKey(pos));
    EXPECT_EQ(pos.gamePly, 17);
    char fen[256];
    writeFen(fen, pos);
    EXPECT_EQ(std::string(fen), "Qn1k1b1r/5ppp/5n2/pB2p3/6b1/5N2/PPPN1PPP/R1BQ1RK1 b - -");
}
