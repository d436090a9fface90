// Input that arrives while the engine searches its own move: read at the
// polls and carried out at once, or after the search for the commands that
// need an idle engine.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>

#include "engine_process.h"

namespace {

// Starts an engine and lets it think as black after 1. e4 with a lot of time
// on its clock, so that only a command ends the search.
void startLongSearch(EngineProcess& engine) {
    ASSERT_TRUE(engine.start()) << engine.failure();
    ASSERT_TRUE(engine.waitFor(" random numbers\n")) << engine.output();
    for (const char* line : {"new", "nopost", "time 100000", "otim 100000", "usermove e2e4"})
        engine.send(line);
    ASSERT_TRUE(engine.waitFor("comptime 1000.00")) << engine.output();
    engine.drain(0.4);
    ASSERT_EQ(engine.output().find("move "), std::string::npos) << "moved too soon";
}

// Position of the first announced move in the output, npos when none.
size_t movePosition(const std::string& out) {
    size_t at = out.find("\nmove ");
    return at == std::string::npos ? at : at + 1;
}

// The 20 legal replies to 1. e4.
bool legalReplyToE4(const std::string& out) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("\nmove ([a-h][1-8][a-h][1-8])\n"))) return false;
    static const std::string replies =
        " a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5 e7e6 e7e5 f7f6 f7f5 g7g6 g7g5 h7h6 h7h5"
        " b8a6 b8c6 g8f6 g8h6 ";
    return replies.find(" " + m[1].str() + " ") != std::string::npos;
}

TEST(Polling, QuestionMarkPlaysTheBestMoveSoFar) {
    EngineProcess engine;
    startLongSearch(engine);
    engine.send("?");
    ASSERT_TRUE(engine.waitFor("\nmove ", 5)) << engine.output();
    engine.waitFor("\n");
    EXPECT_TRUE(legalReplyToE4(engine.output())) << engine.output();
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
}

TEST(Polling, WaitingLinesAreCarriedOutInOrderDuringTheSearch) {
    EngineProcess engine;
    startLongSearch(engine);
    engine.sendRaw("time 5000\notim 5000\ngo\nsd 3\n?\n");
    ASSERT_TRUE(engine.waitFor("\nmove ", 5)) << engine.output();
    const std::string& out = engine.output();
    size_t time = out.find("Set time to 50.000000 seconds.\n");
    size_t refused = out.find("Error(go): Computer is already searching.\n");
    EXPECT_LT(time, refused) << out;
    EXPECT_LT(refused, movePosition(out)) << out;
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
}

// A pushed-back ping blocks the lines behind it too, so here the clock ends
// the search (twenty seconds left: it moves within a second or two).
TEST(Polling, PingDuringTheSearchIsAnsweredAfterTheMove) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start()) << engine.failure();
    for (const char* line : {"new", "nopost", "time 2000", "otim 2000", "usermove e2e4"})
        engine.send(line);
    ASSERT_TRUE(engine.waitFor("comptime 20.00")) << engine.output();
    // The line arrives in two pieces; it is taken only when it is complete.
    engine.sendRaw("pin");
    engine.drain(0.05);
    engine.sendRaw("g 5\n");
    engine.send("?");  // behind the ping: carried out only after the search
    ASSERT_TRUE(engine.waitFor("pong 5\n", 10)) << engine.output();
    EXPECT_LT(movePosition(engine.output()), engine.output().find("pong 5\n")) << engine.output();
    EXPECT_TRUE(legalReplyToE4(engine.output())) << engine.output();
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
}

TEST(Polling, ForceStopsTheSearchWithoutAMove) {
    EngineProcess engine;
    startLongSearch(engine);
    engine.send("force");
    engine.send("ping 6");
    ASSERT_TRUE(engine.waitFor("pong 6\n", 5)) << engine.output();
    EXPECT_EQ(movePosition(engine.output()), std::string::npos) << engine.output();
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
}

TEST(Polling, NewDuringTheSearchPlaysTheMoveThenSetsUpTheGame) {
    EngineProcess engine;
    startLongSearch(engine);
    engine.send("new");
    engine.send("ping 7");
    ASSERT_TRUE(engine.waitFor("pong 7\n", 5)) << engine.output();
    EXPECT_LT(movePosition(engine.output()), engine.output().find("pong 7\n"));
    // A new game: white to move, the engine black, so it waits.
    engine.drain(0.3);
    EXPECT_EQ(engine.unread(), "");
    engine.send("sd 1");
    engine.send("usermove d2d4");
    EXPECT_TRUE(engine.waitFor("\nmove ", 10)) << engine.output();
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
}

// However the search is told to end, the move is played and the shutdown is
// the orderly one.
TEST(Polling, QuitEndOfInputAndTerminationDuringTheSearch) {
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how == 0 ? "quit" : how == 1 ? "end of input" : "SIGTERM");
        EngineProcess engine;
        startLongSearch(engine);
        if (how == 0) engine.send("quit");
        if (how == 1) engine.closeInput();
        if (how == 2) engine.sendSignal(SIGTERM);
        ExitStatus st = engine.waitExit(5);
        EXPECT_TRUE(st.exitedWith(0)) << st.describe() << "\n" << engine.output();
        const std::string& out = engine.output();
        size_t quit = out.find("Received quit. Need to exit game.\n");
        EXPECT_NE(quit, std::string::npos) << out;
        EXPECT_LT(movePosition(out), out.find(CLOSING_LINES)) << out;
        EXPECT_TRUE(legalReplyToE4(out)) << out;
        EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    }
}

TEST(Polling, TheClockEndsTheSearch) {
    EngineProcess engine;
    ASSERT_TRUE(engine.start()) << engine.failure();
    ASSERT_TRUE(engine.waitFor(" random numbers\n")) << engine.output();
    // A partial line is waiting the whole time: it must not block the polls.
    for (const char* line : {"new", "nopost", "time 300", "otim 300", "usermove e2e4"})
        engine.send(line);
    engine.sendRaw("pin");
    ASSERT_TRUE(engine.waitFor("\nmove ", 15)) << engine.output();
    engine.sendRaw("g 9\n");
    EXPECT_TRUE(engine.waitFor("pong 9\n")) << engine.output();
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
}

}  // namespace
