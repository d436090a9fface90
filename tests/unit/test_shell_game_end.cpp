// Game-end adjudication: result lines, repetition, resignation, the
// fifty-move rule and insufficient material.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "moves/moves.h"
#include "play/play.h"
#include "search/search.h"
#include "shell/engine_state.h"

namespace {

class GameEndTest : public ::testing::Test {
   protected:
    void SetUp() override {
        initMoveTables();
        memset(moveHistory, 0, sizeof moveHistory);
        lastIrreversible = 0;
        resignThreshold = 0;
        computerColor = 2;
    }
    void TearDown() override { SetUp(); }
    // Runs the check on a position and returns the printed text ("" = game on).
    std::string check(const char* fen, int gamePly = 0, int* result = nullptr) {
        Position pos;
        pos.gamePly = gamePly;
        readFen(fen, pos);
        pos.gamePly = gamePly;
        testing::internal::CaptureStdout();
        int r = checkGameEnd(pos);
        std::string printed = testing::internal::GetCapturedStdout();
        if (result) *result = r;
        EXPECT_EQ(r != 0, !printed.empty()) << printed;
        return printed;
    }
    uint64_t keyOf(const char* fen) {
        Position pos;
        readFen(fen, pos);
        return pos.hashkey;
    }
};

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

TEST_F(GameEndTest, MateStalemateAndMaterial) {
    const struct {
        const char* name;
        const char* fen;
        const char* printed;
    } cases[] = {
        {"white mated", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -",
         "0-1 {black wins}\n"},
        {"black mated", "rnbqkbnr/ppppp2p/5p2/6pQ/4P3/8/PPPP1PPP/RNB1KBNR b KQkq -",
         "1-0 {white wins}\n"},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - -", "1/2-1/2 {stalemate}\n"},
        {"K v K", "8/8/8/4k3/8/8/8/4K3 w - -", "1/2-1/2 {drawn - insufficient material}\n"},
        {"KN v K", "8/8/8/4k3/8/8/8/3NK3 w - -", "1/2-1/2 {drawn - insufficient material}\n"},
        {"K v KB", "8/8/3b4/4k3/8/8/8/4K3 b - -", "1/2-1/2 {drawn - insufficient material}\n"},
        {"KB v KB", "8/8/3b4/4k3/8/8/8/3BK3 w - -", ""},
        {"KP v K", "8/8/8/4k3/8/8/4P3/4K3 w - -", ""},
        {"KR v K", "8/8/8/4k3/8/8/8/3RK3 w - -", ""},
        {"start", START, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check(c.fen, 10), c.printed);
    }
}

TEST_F(GameEndTest, FiftyMoveRuleCountsFrom104Plies) {
    lastIrreversible = 20;
    EXPECT_EQ(check("8/8/8/4k3/8/8/8/3RK3 w - -", 20 + 104), "");
    EXPECT_EQ(check("8/8/8/4k3/8/8/8/3RK3 w - -", 20 + 105), "1/2-1/2 {drawn by 50 move rule}\n");
    // A mate on the move that passes the limit is still a mate.
    EXPECT_EQ(check("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", 200),
              "0-1 {black wins}\n");
}

TEST_F(GameEndTest, RepetitionNeedsThreeEarlierRecords) {
    const uint64_t key = keyOf(START);
    // gamePly 10: records 0..8 are compared, record 9 led to the position itself.
    moveHistory[1].key = key;
    moveHistory[5].key = key;
    moveHistory[9].key = key;
    EXPECT_EQ(check(START, 10), "");  // the third occurrence
    moveHistory[3].key = key;
    EXPECT_EQ(check(START, 10), "1/2-1/2 {drawn by repetition}\n");  // the fourth
    // With one move played nothing is compared.
    EXPECT_EQ(check(START, 1), "");
}

TEST_F(GameEndTest, ResignationAfterThreeBadScores) {
    // White, threshold 1: three scores below -1 anywhere in the game.
    computerColor = 0;
    resignThreshold = 1;
    moveHistory[0].score = -2;
    moveHistory[4].score = -30;
    EXPECT_EQ(check(START, 8), "");
    moveHistory[6].score = -3;
    EXPECT_EQ(check(START, 8),
              "resign\n# resigned because we had 3 scores worse than 1.\n"
              "# move 0, score: -2\n# move 1, score: 0\n# move 2, score: 0\n"
              "# move 3, score: 0\n# move 4, score: -30\n# move 5, score: 0\n"
              "# move 6, score: -3\n# move 7, score: 0\n");
    // Threshold 0, the value without a configuration, never resigns.
    resignThreshold = 0;
    EXPECT_EQ(check(START, 8), "");
    resignThreshold = 1;
    // Record 7 (the move that led here) is not looked at.
    moveHistory[6].score = 0;
    moveHistory[7].score = -50;
    EXPECT_EQ(check(START, 8), "");

    // Black, threshold 500: scores above +500 count; record 0 is not looked at.
    memset(moveHistory, 0, sizeof moveHistory);
    computerColor = 1;
    resignThreshold = 500;
    moveHistory[0].score = 900;
    moveHistory[3].score = 501;
    moveHistory[5].score = 700;
    EXPECT_EQ(check(START, 9), "");
    moveHistory[1].score = 500;  // not beyond the threshold
    EXPECT_EQ(check(START, 9), "");
    moveHistory[7].score = 600;
    std::string printed = check(START, 9);
    EXPECT_EQ(printed.rfind("resign\n# resigned because we had 3 scores worse than 500.\n", 0), 0u)
        << printed;
    EXPECT_NE(printed.find("# move 8, score: 0\n"), std::string::npos);

    // Without a side of its own the engine never resigns.
    computerColor = 2;
    EXPECT_EQ(check(START, 9), "");
}

}  // namespace
