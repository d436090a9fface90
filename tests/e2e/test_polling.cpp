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

// Nothing but the clock ends this search (twenty seconds left: it moves
// within a second or two), and the ping's answer follows the move.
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
    engine.send("?");  // behind the ping: it still ends the search
    ASSERT_TRUE(engine.waitFor("pong 5\n", 10)) << engine.output();
    EXPECT_LT(movePosition(engine.output()), engine.output().find("pong 5\n")) << engine.output();
    EXPECT_TRUE(legalReplyToE4(engine.output())) << engine.output();
    engine.send("quit");
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
}

// A user's move or a new position that arrives while the engine searches its
// own move (White, from the start) ends that search: its move is neither
// played nor shown, and the line is carried out after it. After a legal move
// the engine takes the side to move and answers; after an illegal one, or a
// position with White to move, it searches again as White.
TEST(Polling, AMoveOrPositionDuringTheEnginesOwnSearchGivesItUp) {
    const struct {
        const char* lines;
        const char* afterwards;  // printed after the first search ended
        const char* moveRegex;   // the one move the engine plays
    } cases[] = {
        {"usermove e2e4\n", "", "([a-h]7[a-h][56]|[bg]8[a-h]6)"},
        {"ping 3\nusermove e2e4\n", "pong 3\n", "([a-h]7[a-h][56]|[bg]8[a-h]6)"},
        {"usermove e2e5\n", "Error(illegal move): e2e5\n", "([a-h]2[a-h][34]|[bg]1[a-h]3)"},
        {"setboard 7k/8/8/8/8/8/8/KR6 w - - 0 1\n", "hashkey", "(a1[ab]2|b1[b-h][1-8])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EngineProcess engine;
        ASSERT_TRUE(engine.start()) << engine.failure();
        for (const char* line :
             {"xboard", "protover 2", "new", "force",
              "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "level 40 5 0",
              "time 20000", "nopost", "go"})
            engine.send(line);
        ASSERT_TRUE(engine.waitFor("comptime 200.00")) << engine.output();
        engine.drain(1.0);
        engine.sendRaw(c.lines);
        ASSERT_TRUE(engine.waitFor("# Endsearch=3\n", 10)) << engine.output();
        const size_t ended = engine.cursor();
        ASSERT_TRUE(engine.waitFor(c.afterwards, 5)) << engine.output().substr(ended);
        // The next search, ended at once.
        ASSERT_TRUE(engine.waitFor("comptime ", 5)) << engine.output().substr(ended);
        engine.send("?");
        ASSERT_TRUE(engine.waitFor("\nmove ", 10)) << engine.output().substr(ended);
        engine.send("quit");
        EXPECT_TRUE(engine.waitExit().exitedWith(0));
        const std::string& out = engine.output();
        EXPECT_EQ(countOf(out, "\nmove "), 1u) << out;
        EXPECT_EQ(countOf(out, "\nBest move "), 1u) << out;
        EXPECT_LT(ended, out.find("\nBest move ")) << out;
        EXPECT_TRUE(std::regex_search(out, std::regex(std::string("\nmove ") + c.moveRegex + "\n")))
            << out;
        EXPECT_EQ(out.find("Problem"), std::string::npos) << out;
    }
}

// Behind a ping that waits for the move, the commands that end a search still
// reach it at the next poll (the search would otherwise run for twenty seconds
// or more), and the ping is answered after the move.
TEST(Polling, CommandsBehindAWaitingPingReachTheSearch) {
    const struct {
        const char* command;
        bool moves;
        const char* expect;  // after the move (or the end of the search)
    } cases[] = {
        {"?", true, "pong 1\n"},       {"new", true, "pong 1\n"},     {"force", false, "pong 1\n"},
        {"quit", true, CLOSING_LINES}, {"exit", true, CLOSING_LINES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EngineProcess engine;
        startLongSearch(engine);
        engine.send("ping 1");
        engine.send(c.command);
        ASSERT_TRUE(engine.waitFor("# Endsearch=3\n", 10)) << engine.output();
        const size_t ended = engine.cursor();
        ASSERT_TRUE(engine.waitFor(c.expect, 5)) << engine.output();
        const std::string& out = engine.output();
        if (c.moves) {
            EXPECT_TRUE(legalReplyToE4(out)) << out;
            EXPECT_LT(movePosition(out), out.find(c.expect, ended)) << out;
        } else {
            EXPECT_EQ(movePosition(out), std::string::npos) << out;
        }
        engine.send("quit");
        EXPECT_TRUE(engine.waitExit().exitedWith(0));
    }
}

// However many lines wait for the move, none is lost: every ping is answered,
// in order, after it.
TEST(Polling, TwentyFivePingsDuringTheSearchAreAllAnsweredInOrder) {
    EngineProcess engine;
    startLongSearch(engine);
    std::string pings, pongs;
    for (int i = 1; i <= 25; ++i) {
        pings += "ping " + std::to_string(i) + "\n";
        pongs += "pong " + std::to_string(i) + "\n";
    }
    engine.sendRaw(pings + "?\n");
    ASSERT_TRUE(engine.waitFor("\nmove ", 10)) << engine.output();
    ASSERT_TRUE(engine.waitFor("\n")) << engine.output();
    EXPECT_TRUE(engine.waitFor(pongs, 5)) << engine.output();
    EXPECT_TRUE(legalReplyToE4(engine.output())) << engine.output();
    EXPECT_EQ(engine.output().find("overflow"), std::string::npos) << engine.output();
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
