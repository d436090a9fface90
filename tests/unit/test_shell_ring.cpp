// The ring of command lines and the interpreter's dispatch and push-back.
#include <gtest/gtest.h>

#include <string>

#include "shell/commands.h"
#include "shell/engine_state.h"

namespace {

class RingTest : public ::testing::Test {
   protected:
    void SetUp() override {
        commandBuffer.cmdRead = commandBuffer.cmdWrite = 0;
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
        {"computer\n", "Error (unknown command): computer\n"},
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
    EXPECT_EQ(parsewb(), 1);  // the same line again: it blocks the ones behind it
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(ringEmpty());
    inPonder = 1;  // while pondering the answer comes at once
    EXPECT_EQ(runAll(), "pong 4\npong 5\n");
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
    EXPECT_FALSE(ringEmpty());  // ... and the line comes round again
    inSearch = 0;
    parsewb();
    EXPECT_TRUE(ringEmpty());

    inSearch = 1;
    endSearch = 0;
    ringWrite("new\n");
    parsewb();
    EXPECT_EQ(endSearch, 3);
    EXPECT_EQ(computerColor, 2);  // not yet a new game
    EXPECT_FALSE(ringEmpty());
    inSearch = 0;
    parsewb();
    EXPECT_TRUE(ringEmpty());
    EXPECT_EQ(computerColor, 1);
    EXPECT_EQ(forceMode, 0);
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
