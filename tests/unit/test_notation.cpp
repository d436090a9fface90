// Move notation: coordinate text, the diagnostic print, the protocol's move
// input with its game record, and SAN reading.
#include "moves_fixture.h"

using namespace movetest;

namespace {

// Both helpers set up a position from FEN, run one parser with the console captured and return its
// result, so a test can check the result and the printed text together. userMove works on the
// global mainBoard, which a test can inspect afterwards; san keeps its position local.
class Notation : public MovesTest {
   protected:
    // Runs before each test, and again by hand for each row of the user move table.
    void SetUp() override {
        gameRecord[0] = 0;
        lastIrreversible = 0;
    }
    // parseUserMove on mainBoard set up from fen; the console output is kept.
    int userMove(const char* fen, const char* move, int gamePly = 0) {
        mainBoard = fromFen(fen);
        // Set after the board is replaced, since that assignment overwrites the whole position,
        // its ply count included.
        mainBoard.gamePly = gamePly;
        // Neither 0 nor 1, the two results the tests expect.
        int result = -1;
        output = consoleOf([&] { result = parseUserMove(move); });
        return result;
    }
    std::string san(const char* fen, const char* move) {
        // Tells a parser that wrote nothing apart from one that answered "NONE" or "MULT".
        char out[8] = "?";
        const Position pos = fromFen(fen);
        output = consoleOf([&] { parseSanMove(pos, out, move); });
        return out;
    }
    std::string output;
};

}  // namespace

TEST_F(Notation, CoordinateText) {
    // The castling words have a special field too large for a piece code (256 in the first), so no
    // promotion letter follows the squares.
    EXPECT_EQ(text(0x40031820), "e1g1");
    EXPECT_EQ(text(0x803B9FA0), "e8c8");
    EXPECT_EQ(text(makeMoveWord(sq("e7"), W_PAWN, sq("e8"), EMPTY, W_KNIGHT)), "e7e8n");
    EXPECT_EQ(text(makeMoveWord(sq("b2"), B_PAWN, sq("a1"), W_ROOK, B_QUEEN)), "b2a1q");
    EXPECT_EQ(text(makeMoveWord(sq("g1"), W_KNIGHT, sq("f3"), EMPTY)), "g1f3");
    // Off the last ranks the special field is not a promotion.
    EXPECT_EQ(text(makeMoveWord(sq("e2"), W_PAWN, sq("e4"), EMPTY, 7)), "e2e4");
}

TEST_F(Notation, PrintMoveShowsPieceLettersAndTheSpecialField) {
    // An empty target shows as a blank between the brackets, and the text ends in a space that the
    // comparison includes.
    EXPECT_EQ(consoleOf([] { printMove(1, makeMoveWord(sq("g1"), W_KNIGHT, sq("f3"), B_PAWN)); }),
              "(N)g1f3(p) spec=0 ");
    EXPECT_EQ(consoleOf([] { printMove(1, 0x40031820); }), "(K)e1g1( ) spec=256 ");
    EXPECT_EQ(consoleOf([] { printMove(2, 0x40031820); }), "");  // log only: nothing on screen
}

TEST_F(Notation, UserMovesAreMadeAndRecorded) {
    const struct {
        const char* fen;
        const char* move;
        int made;
        const char* square;  // a square to look at afterwards
        int code;            // what it holds
        // True for captures and pawn moves. Castling counts as reversible here, although it gives
        // up rights.
        bool irreversible;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 1, "f1", W_ROOK, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", 1, "d1", W_ROOK, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", 1, "f8", B_ROOK, false},
        {"4k3/8/8/8/8/8/8/4R2K w - -", "e1g1", 1, "g1", W_ROOK, false},  // a rook, not castling
        {"7k/4P3/8/8/8/8/8/4K3 w - -", "e7e8", 0, "e7", W_PAWN, false},  // no promotion letter
        {"7k/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", 1, "e8", W_QUEEN, true},
        {"7k/4P3/8/8/8/8/8/4K3 w - -", "e7e8n", 1, "e8", W_KNIGHT, true},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - -", "b2a1r", 1, "a1", B_ROOK, true},
        {"4k3/8/8/8/8/8/8/4K1N1 w - -", "g1f3", 1, "f3", W_KNIGHT, false},
        {"4k3/8/8/8/8/2p5/8/2R1K3 w - -", "c1c3", 1, "c3", W_ROOK, true},  // a capture
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e5", 0, "e2", W_PAWN, false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e7e5", 0, "e7", B_PAWN, false},
    };
    for (const auto& c : cases) {
        // userMove resets the board but not gameRecord, and moves are appended without a
        // separator: a second row would otherwise read "e1g1e1c1".
        SetUp();
        // No ply can equal -7, so finding it afterwards proves that a reversible or refused move
        // left the field alone. It must follow SetUp, which writes 0.
        lastIrreversible = -7;
        const Position before = fromFen(c.fen);
        EXPECT_EQ(userMove(c.fen, c.move), c.made) << c.fen << " " << c.move;
        EXPECT_EQ(mainBoard.mailbox[sq(c.square)], c.code) << c.fen << " " << c.move;
        if (c.made) {
            EXPECT_EQ(std::string(gameRecord), c.move);
            EXPECT_EQ(mainBoard.gamePly, 1);
            // The ply count goes from 0 to 1, so an irreversible move stores 1.
            EXPECT_EQ(lastIrreversible, c.irreversible ? 1 : -7) << c.move;
        } else {
            EXPECT_EQ(std::string(gameRecord), "");
            EXPECT_TRUE(sameFields(mainBoard, before));
        }
        EXPECT_EQ(output, "") << c.move;
    }
}

TEST_F(Notation, MalformedUserMovesAreRefusedQuietly) {
    for (const char* move : {"", "e2", "zz99", "e2e", "i2i4", "e9e1"}) {
        EXPECT_EQ(userMove("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", move), 0)
            << move;
        EXPECT_EQ(output, "") << move;
    }
}

// One coordinate reader, two forms: the UCI text must be the move's text
// exactly (any case); the game form reads five lower-case characters and
// looks at the fifth only for a promotion.
TEST_F(Notation, CoordinateMovesInEachForm) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    const char* promoting = "7k/4P3/8/8/8/8/8/4K2R w K -";
    const char* enPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";
    const struct {
        const char* fen;
        const char* text;
        const char* exact;  // the move each form finds, "" for none
        const char* game;
    } cases[] = {
        {start, "e2e4", "e2e4", "e2e4"},
        {start, "E2E4", "e2e4", ""},     // upper case: UCI only
        {start, "e2e4 ", "", "e2e4"},    // trailing characters: the game form only
        {start, "e2e4xyz", "", "e2e4"},  // ... also past the fifth
        {start, "e2e5", "", ""},         // not a legal move
        {start, "e2e", "", ""},
        {start, "", "", ""},
        {start, "i2i4", "", ""},  // off the board
        {promoting, "e7e8q", "e7e8q", "e7e8q"},
        {promoting, "e7e8N", "e7e8n", ""},
        {promoting, "e7e8", "", ""},  // a promotion needs its piece
        {promoting, "e7e8k", "", ""},
        {promoting, "e7e8qq", "", "e7e8q"},
        {promoting, "e1g1", "e1g1", "e1g1"},  // castling as the king's move
        {promoting, "h1h2q", "", "h1h2"},     // a letter where no promotion is
        {enPassant, "e5d6", "e5d6", "e5d6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.text);
        const Position pos = fromFen(c.fen);
        const Move exact = legalMoveFromText(pos, c.text, MoveText::Exact);
        const Move game = legalMoveFromText(pos, c.text, MoveText::Game);
        EXPECT_EQ(exact ? text(exact) : "", c.exact);
        EXPECT_EQ(game ? text(game) : "", c.game);
    }
}

TEST_F(Notation, AGameStopsAtTheEndOfItsRecords) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    // The last free ply is still accepted and brings the count to the limit; the next call starts
    // at the limit and is refused with the board unchanged.
    EXPECT_EQ(userMove(start, "e2e4", MAX_GAME_PLY - 1), 1);
    EXPECT_EQ(mainBoard.gamePly, MAX_GAME_PLY);
    EXPECT_EQ(userMove(start, "e2e4", MAX_GAME_PLY), 0);
    EXPECT_EQ(output, "Error: game too long, no more than 1000 plies are kept\n");
    EXPECT_EQ(mainBoard.gamePly, MAX_GAME_PLY);

    // A record with room for "e2e4" and its terminator, then one without.
    std::string full(GAME_RECORD_SIZE - 5, 'a');
    // With GAME_RECORD_SIZE - 5 characters, the four of "e2e4" make GAME_RECORD_SIZE - 1 and the
    // terminator takes the last byte. One more filler character leaves no room, and the refused
    // move must not be written even in part. The ply count is 0 in both calls, so only the
    // record's length matters.
    strcpy(gameRecord, full.c_str());
    EXPECT_EQ(userMove(start, "e2e4"), 1);
    EXPECT_EQ(strlen(gameRecord), size_t(GAME_RECORD_SIZE - 1));
    strcpy(gameRecord, (full + "a").c_str());
    EXPECT_EQ(userMove(start, "e2e4"), 0);
    EXPECT_EQ(output, "Error: game too long, the record of its moves is full\n");
    EXPECT_EQ(strlen(gameRecord), size_t(GAME_RECORD_SIZE - 4));
}

// One fitting move gives its coordinate text, several give "MULT" and none gives "NONE". Nd7 fits
// both knights until a file (Nbd7) or a rank (N8d7) picks one; e8 without a piece fits all four
// promotions.
TEST_F(Notation, StandardAlgebraicNotation) {
    // Black knights on b8 and f6, d7 free.
    const char* knights = "rn1qkb1r/ppp1pppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -";
    const char* enPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6";
    const char* promotion = "7k/4P3/8/8/8/8/8/4K3 w - -";
    const char* knight = "4k3/8/8/8/8/5N2/8/4K3 w - -";
    const struct {
        const char* fen;
        const char* san;
        const char* expected;
    } cases[] = {
        {knights, "Nbd7", "b8d7"},
        {knights, "Nfd7", "f6d7"},
        {knights, "N8d7", "b8d7"},
        {knights, "Nd7", "MULT"},
        {knights, "Qh5", "NONE"},
        {knights, "e5", "e7e5"},
        {knights, "O-O-O", "e8c8"},  // castling is not tested for legality
        {enPassant, "exd6", "e5d6"},
        {enPassant, "d6", "e5d6"},
        {enPassant, "e6", "e5e6"},
        {enPassant, "Kd2+", "e1d2"},
        {promotion, "e8=Q+", "e7e8q"},
        {promotion, "e8=N", "e7e8n"},
        {promotion, "e8", "MULT"},
        {knight, "Ne5", "f3e5"},
        {knight, "Nxe5", "NONE"},  // a written capture mark must name a capture
        {knight, "O-O-O+", "e1c1"},
        {knight, "0-0", "e1g1"},
        {"4k3/8/8/8/8/8/8/4K3 b - -", "o-o", "e8g8"},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", "Kh8", "NONE"},  // mated: no legal move
    };
    for (const auto& c : cases) {
        EXPECT_EQ(san(c.fen, c.san), c.expected) << c.fen << " " << c.san;
        // An ambiguous or unplayable move is reported only through the result; console text is
        // kept for malformed input.
        EXPECT_EQ(output, "") << c.san;
    }
}

// The last two characters are taken as the destination once a trailing check mark is dropped.
// Without "=", e8Q therefore yields "8Q", and a lone "+" leaves nothing, hence two blanks after
// the label's own space.
TEST_F(Notation, MalformedSanReportsTheDestination) {
    const char* promotion = "7k/4P3/8/8/8/8/8/4K3 w - -";
    const struct {
        const char* san;
        const char* output;
    } cases[] = {
        {"e8Q", "Error parsing Sqto: 8Q\n"},
        {"Kz9", "Error parsing Sqto: z9\n"},
        // Always two characters: one the text does not have shows as a blank.
        {"e", "Error parsing Sqto:  e\n"},
        {"*", "Error parsing Sqto:  *\n"},
        {"+", "Error parsing Sqto:   \n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(san(promotion, c.san), "NONE") << c.san;
        EXPECT_EQ(output, c.output) << c.san;
    }
}
