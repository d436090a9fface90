// The clock and the time budget of a search.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "search/search.h"
#include "shell/engine_state.h"

namespace {

struct BudgetCase {
    const char* name;
    int mode;
    double comptime;
    int controlMoves;
    int increment;
    int gamePly;
    double a, b, c;
    int pollnodes;
};

class ClockTest : public ::testing::Test {
   protected:
    void SetUp() override {
        savedComptime = comptime;
        savedMoves = controlMoves;
        savedIncrement = increment;
        savedPly = mainBoard.gamePly;
        savedLog = logstream;
        logstream = nullptr;
    }
    void TearDown() override {
        comptime = savedComptime;
        controlMoves = savedMoves;
        increment = savedIncrement;
        mainBoard.gamePly = savedPly;
        logstream = savedLog;
    }
    double savedComptime;
    int savedMoves, savedIncrement, savedPly;
    FILE* savedLog;
};

TEST_F(ClockTest, BudgetLimitsAndPollMask) {
    const BudgetCase cases[] = {
        // 41 moves taken as left at the start of a 40-move control.
        {"40 moves, first move", 0, 300, 40, 0, 0, 3.659, 6.585, 29.268, 131071},
        // Last move before the control: C is capped at 0.7 T before halving.
        {"40 moves, 40th move", 0, 300, 40, 0, 78, 75, 135, 105, 1048575},
        {"whole game with increment", 0, 60, 0, 2, 0, 1.857, 3.343, 14.857, 65535},
        {"whole game, no increment", 0, 300, 0, 0, 0, 4.286, 7.714, 34.286, 131071},
        {"ponder", 1, 300, 40, 0, 0, 36.585, 65.854, 292.683, 131071},
        {"analyse", 2, 5, 0, 0, 0, 5, 5, 6, 2047},
        // The second control of a 40-move game counts its moves afresh.
        {"40 moves, move 41", 0, 300, 40, 0, 80, 3.659, 6.585, 29.268, 131071},
        // No time left: every limit is zero and the mask falls back to 1023.
        {"no time left", 0, 0, 40, 0, 10, 0, 0, 0, 1023},
        {"negative clock", 0, -5, 0, 0, 10, 0, 0, 0, 1023},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        comptime = c.comptime;
        controlMoves = c.controlMoves;
        increment = c.increment;
        mainBoard.gamePly = c.gamePly;
        testing::internal::CaptureStdout();
        budgetTime(gameSearchRequest(c.mode));
        std::string printed = testing::internal::GetCapturedStdout();
        if (c.comptime >= 0) {
            EXPECT_NEAR(limitA, c.a, 0.0005);
            EXPECT_NEAR(limitB, c.b, 0.0005);
            EXPECT_NEAR(limitC, c.c, 0.0005);
        } else {
            EXPECT_LT(limitB, 0);  // negative limits: the first poll ends the search
        }
        EXPECT_EQ(pollnodes, c.pollnodes);
        char expected[160];
        snprintf(expected, sizeof expected,
                 "comptime %5.2f  A=%6.3f  B=%6.3f  C=%6.3f pollnodes=%d\n", c.comptime, limitA,
                 limitB, limitC, c.pollnodes);
        EXPECT_EQ(printed, expected);
    }
}

TEST_F(ClockTest, BudgetLineText) {
    comptime = 300;
    controlMoves = 40;
    increment = 0;
    mainBoard.gamePly = 0;
    testing::internal::CaptureStdout();
    budgetTime(gameSearchRequest(THINK_PLAY));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "comptime 300.00  A= 3.659  B= 6.585  C=29.268 pollnodes=131071\n");
}

TEST(Clock, ReadingsStayBelowTheWrapAndElapsedIsNeverNegative) {
    double now = readClock();
    EXPECT_GE(now, 0.0);
    EXPECT_LT(now, 10000000.0);
    // A start two seconds before the wrap, read after it.
    double acrossWrap = elapsedSince(now + 10000000.0 - 2.0);
    EXPECT_NEAR(acrossWrap, 2.0, 0.5);
    EXPECT_NEAR(elapsedSince(now), 0.0, 0.5);
}

}  // namespace
