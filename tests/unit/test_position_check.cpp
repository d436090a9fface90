// Which set-up positions can be played, and en-passant fields that no double
// step can have left.
#include <gtest/gtest.h>

#include <string>

#include "board/position.h"
#include "shell/engine_state.h"

namespace {

Position fromFen(const char* fen) {
    initTables();
    Position pos;
    pos.gamePly = 0;
    testing::internal::CaptureStdout();  // the reader's messages are not under test here
    readFen(fen, pos);
    testing::internal::GetCapturedStdout();
    return pos;
}

std::string problemOf(const char* fen) {
    const char* problem = positionProblem(fromFen(fen));
    return problem ? problem : "";
}

TEST(PositionCheck, PlayablePositionsPass) {
    const char* playable[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/8/8/4k3/8/8/8/4K3 w - -",
        // the side to move may be in check, and mated
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -",
        // nine queens: every pawn promoted
        "7k/6pp/8/8/8/8/QQQQQQQQ/QK6 w - -",
        // promoted pieces where pawns are missing: 3 knights, 7 pawns
        "4k3/8/8/8/8/8/PPPPPPP1/NNNK4 b - -",
    };
    for (const char* fen : playable) EXPECT_EQ(problemOf(fen), "") << fen;
}

TEST(PositionCheck, UnplayablePositionsAreNamed) {
    const struct {
        const char* fen;
        const char* problem;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 x - -", "no side to move"},
        {"4k3/8/8/8/8/8/8/4K3", "no side to move"},
        {"8/8/8/8/8/8/8/8 w - -", "no white king"},
        {"8/8/8/8/8/8/8/4K3 b - -", "no black king"},
        {"4k3/8/8/8/8/8/8/3KK3 w - -", "more than one white king"},
        {"3kk3/8/8/8/8/8/8/4K3 w - -", "more than one black king"},
        {"4k2P/8/8/8/8/8/8/4K3 w - -", "a pawn on the first or last rank"},
        {"4k3/8/8/8/8/8/8/p3K3 w - -", "a pawn on the first or last rank"},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", "more than 8 black pawns"},
        {"4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - -", "more white pieces than promotions give"},
        {"4k3/8/8/8/8/Q1Q1Q1Q1/Q1Q1QQQQ/QQ2K3 w - -", "more white pieces than promotions give"},
        {"nnnk4/pppppppp/8/8/8/8/8/4K3 w - -", "more black pieces than promotions give"},
        // White to move could take the black king
        {"4k3/8/8/8/8/8/8/R3K3 w - -", ""},
        {"r3k3/8/8/8/8/8/8/4K3 w - -", ""},
        {"4k3/8/8/8/8/8/8/4K2r w - -", ""},
        {"4k3/8/8/8/8/8/8/4K2r b - -", "the side not to move is in check"},
        {"4k3/8/8/8/8/8/8/B3K3 w - -", ""},
        {"8/8/8/8/8/8/1k6/B3K3 w - -", "the side not to move is in check"},
        {"4k3/3P4/8/8/8/8/8/4K3 w - -", "the side not to move is in check"},
        {"4k3/5P2/8/8/8/8/8/4K3 w - -", "the side not to move is in check"},
        {"4k3/4P3/8/8/8/8/8/4K3 w - -", ""},
        {"4k3/8/8/8/8/8/3p4/4K3 b - -", "the side not to move is in check"},
        {"4k3/8/8/8/8/8/4p3/4K3 b - -", ""},
        {"4k3/8/8/8/8/5n2/8/4K3 b - -", "the side not to move is in check"},
        {"4k3/8/8/8/8/8/4K3/5k2 w - -", "more than one black king"},
        {"4k3/8/8/8/8/8/8/4Kk2 w - -", "more than one black king"},
        {"8/8/8/8/8/8/8/4Kk2 w - -", "the side not to move is in check"},
    };
    for (const auto& c : cases) EXPECT_EQ(problemOf(c.fen), c.problem) << c.fen;
}

TEST(PositionCheck, EnPassantOnlyBesideAPawnThatHasJustDoubleStepped) {
    const struct {
        const char* fen;
        bool kept;
    } cases[] = {
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", true},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", true},
        // no pawn beside the square passed over
        {"4k3/8/8/7P/8/8/8/4K3 w - g6", false},
        {"4k3/8/8/8/8/8/8/4K3 b - e3", false},
        // a white pawn where the black one should be
        {"4k3/8/8/6P1/8/8/8/4K3 w - g6", false},
        // the square passed over, or the pawn's origin, is occupied
        {"4k3/6n1/6b1/6p1/8/8/8/4K3 w - g6", false},
        {"4k3/6n1/8/6p1/8/8/8/4K3 w - g6", false},
    };
    for (const auto& c : cases) {
        Position pos = fromFen(c.fen);
        uint32_t rights = pos.castleStat & 15;
        dropImpossibleEnPassant(pos);
        EXPECT_EQ((pos.castleStat & 128) != 0, c.kept) << c.fen;
        EXPECT_EQ(pos.castleStat & 15, rights) << c.fen;
        EXPECT_EQ(pos.hashkey, computeHashKey(pos)) << c.fen;
    }
}

}  // namespace
