// The ring of command lines and the interpreter's dispatch and push-back.
#include <gtest/gtest.h>

#include <string>

#include "search/search.h"
#include "shell/commands.h"
#include "shell/engine_state.h"

namespace {

class RingTest : public ::testing::Test {
   protected:
    void SetUp() override {
        commandBuffer.cmdRead = commandBuffer.cmdWrite = 0;
        clearWaitingCommands();
        inSearch = 0;
        inPonder = 0;
    }
    void TearDown() override { SetUp(); }
    // Carries out every line in the ring and returns what was printed.
    std::string runAll() {
        testing::internal::CaptureStdout();
        for (int guard = 0; guard < 100 && parsewb(); ++guard) {
        }
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(RingTest, LinesAreCarriedOutInOrder) {
    ringWrite("ping 1\n");
    ringWrite("ping 2\n");
    EXPECT_EQ(runAll(), "pong 1\npong 2\n");
    EXPECT_TRUE(ringEmpty());
    testing::internal::CaptureStdout();
    EXPECT_EQ(parsewb(), 0);  // empty ring: nothing done
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(RingTest, OverflowLosesTheUnreadLines) {
    testing::internal::CaptureStdout();
    for (int i = 0; i < 20; ++i) ringWrite(("ping " + std::to_string(i) + "\n").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "# Error: Command buffer overflow.\n");
    EXPECT_TRUE(ringEmpty());
    ringWrite("ping 99\n");  // the next line written is the next one carried out
    EXPECT_EQ(runAll(), "pong 99\n");
}

TEST_F(RingTest, UnknownWordsAndBlankLines) {
    const std::string longWord = std::string(64, 'x') + "\n";
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"e2e4\n", "Error (unknown command): e2e4\n"},  // moves come as usermove
        {"analyse\n", "Error (unknown command): analyse\n"},
        {"\n", "Error (unknown command): \n"},
        {"PING 3\n", "Error (unknown command): PING\n"},
        {"pingpong\n", "Error (unknown command): pingpong\n"},
        {"\x01\xff\xfe garbage\n", "Error (unknown command): \x01\xff\xfe\n"},
        // A word of 64 or more characters does not fit the word buffer.
        {longWord.c_str(), "Error (unknown command): \n"},
        // Leading blanks: the command is found, its argument patterns match nothing.
        {"   ping 5\n", "pong 0\n"},
        {"ping\n", "pong 0\n"},
        {"ping 7\r\n", "pong 7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ringWrite(c.line);
        EXPECT_EQ(runAll(), c.printed);
    }
}

TEST_F(RingTest, PingWaitsForASearchOfTheEnginesOwnMove) {
    inSearch = 2;
    ringWrite("ping 4\n");
    ringWrite("ping 5\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(parsewb(), 1);
    EXPECT_EQ(parsewb(), 1);  // the second waits behind the first
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(ringEmpty());
    EXPECT_TRUE(commandsWaiting());
    inPonder = 1;  // while pondering the answer comes at once
    EXPECT_EQ(runAll(), "pong 4\npong 5\n");
    EXPECT_FALSE(commandsWaiting());
}

TEST_F(RingTest, NewAndForceWaitForTheSearchToEnd) {
    forceMode = 0;
    computerColor = 0;
    inSearch = 1;
    endSearch = 0;
    ringWrite("force\n");
    parsewb();
    EXPECT_EQ(endSearch, 3);  // the search stops ...
    EXPECT_EQ(forceMode, 1);
    EXPECT_EQ(computerColor, 2);
    EXPECT_TRUE(commandsWaiting());  // ... and the line comes round again
    inSearch = 0;
    parsewb();
    EXPECT_FALSE(commandsWaiting());

    inSearch = 1;
    endSearch = 0;
    ringWrite("new\n");
    parsewb();
    EXPECT_EQ(endSearch, 3);
    EXPECT_EQ(computerColor, 2);  // not yet a new game
    EXPECT_TRUE(commandsWaiting());
    inSearch = 0;
    parsewb();
    EXPECT_FALSE(commandsWaiting());
    EXPECT_EQ(computerColor, 1);
    EXPECT_EQ(forceMode, 0);
    forceMode = 1;
    computerColor = 2;
}

// Behind a line that waits for the search only the commands that must reach
// the search act at once; the others wait, and all are carried out in the
// order they came once the search has ended.
TEST_F(RingTest, LinesBehindAWaitingOneKeepTheirOrder) {
    forceMode = 0;
    computerColor = 0;
    comptime = 100;
    inSearch = 3;
    endSearch = 0;
    for (const char* line : {"ping 1\n", "time 500\n", "ping 2\n", "?\n"}) ringWrite(line);
    EXPECT_EQ(runAll(), "");
    EXPECT_EQ(endSearch, 3);     // ? reached the search
    EXPECT_EQ(comptime, 100.0);  // the clock waits behind the ping
    ringWrite("force\n");
    EXPECT_EQ(runAll(), "");
    EXPECT_EQ(forceMode, 1);  // no move will be played
    inSearch = 0;
    EXPECT_EQ(runAll(), "pong 1\nSet time to 5.000000 seconds.\npong 2\n");
    EXPECT_FALSE(commandsWaiting());
    comptime = 300;
    computerColor = 2;
}

// A move from the user while the engine searches its own move: the search
// is given up and the move made afterwards; the engine then answers it. While
// it ponders the move is made at once, unless older lines wait.
TEST_F(RingTest, UsermoveWaitsForAnyButAPonderSearch) {
    initTables();
    const struct {
        int mode, ponder;
        const char* before;  // a line that waits ahead of the move, or ""
        bool waits, abandoned;
    } cases[] = {
        {0, 0, "", true, true},   {0, 0, "ping 1\n", true, true},
        {1, 0, "", true, false},  // the prediction before the ponder search
        {1, 1, "", false, false}, {1, 1, "new\n", true, false},
        {2, 0, "", true, false},  // an analysis (bench, EPD) runs on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " ponder " << c.ponder << " " << c.before);
        readFen(START_FEN, mainBoard);
        mainBoard.gamePly = 0;
        forceMode = 0;
        computerColor = 0;
        thinkMode = c.mode;
        inPonder = c.ponder;
        inSearch = 1;
        endSearch = 0;
        searchAbandoned = 0;
        if (*c.before) ringWrite(c.before);
        ringWrite("usermove e2e4\n");
        runAll();
        EXPECT_EQ(mainBoard.onMove, c.waits ? 0 : 1);
        EXPECT_EQ(searchAbandoned, c.abandoned ? 1 : 0);
        EXPECT_EQ(endSearch, c.mode == 2 ? 0 : 3);
        thinkMode = THINK_NONE;
        inPonder = 0;
        inSearch = 0;
        runAll();
        EXPECT_EQ(mainBoard.onMove, 1);  // made once the search has ended
        if (*c.before == 0) {
            EXPECT_EQ(computerColor, 1);  // the engine answers the move
        }
    }
    searchAbandoned = 0;
    forceMode = 1;
    computerColor = 2;
}

// Behind a ping that waits for the engine's own move, a command that acts on
// the search does so at once, as it would with nothing waiting: a takeback
// gives the search up, analyze stops it (its move is still played). A go
// waits: behind force and a user's move it asks for the move after that one.
// The ping is still answered first once the search has ended.
TEST_F(RingTest, CommandsThatActOnTheSearchDoSoBehindAWaitingPing) {
    initTables();
    const struct {
        const char* line;
        int endSearch, abandoned;
        const char* duringSearch;
    } cases[] = {
        {"undo\n", 3, 1, ""},
        {"remove\n", 3, 1, ""},
        {"analyze\n", 3, 0, ""},
        {"go\n", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        readFen(START_FEN, mainBoard);
        mainBoard.gamePly = 0;
        forceMode = 0;
        computerColor = 0;
        thinkMode = THINK_PLAY;
        inSearch = 1;
        endSearch = 0;
        searchAbandoned = 0;
        ringWrite("ping 1\n");
        ringWrite(c.line);
        EXPECT_EQ(runAll(), c.duringSearch);
        EXPECT_EQ(endSearch, c.endSearch);
        EXPECT_EQ(searchAbandoned, c.abandoned);
        inSearch = 0;
        EXPECT_EQ(runAll().rfind("pong 1\n", 0), 0u);
        EXPECT_FALSE(commandsWaiting());
    }
    thinkMode = -1;
    analyzeMode = 0;
    analysisDue = 0;
    searchAbandoned = 0;
    forceMode = 1;
    computerColor = 2;
}

TEST_F(RingTest, GoIsRefusedDuringASearch) {
    inSearch = 1;
    forceMode = 1;
    ringWrite("go\n");
    EXPECT_EQ(runAll(), "Error(go): Computer is already searching.\n");
    EXPECT_EQ(forceMode, 1);
}

}  // namespace
