// Lines that arrive during a search and wait for it to end, under either
// protocol: each one acts as it would with nothing waiting in front of it, and
// it is carried out by the interpreter of the protocol in force by then.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "engine_process.h"

namespace {

const EngineFiles RC = {{"Skarvel.rc", "hash 16\nbook off\n"}};

size_t matchesOf(const std::string& text, const std::string& pattern) {
    const std::regex re(pattern);
    return size_t(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// A go sent right behind the stop of an analysis belongs to no running search:
// it waits for the stopped go's answer and then searches, however many such
// pairs come in one write. Each go gets exactly one bestmove.
TEST(WaitingLines, UciGoBehindAStopIsCarriedOutAfterTheStoppedGoAnswers) {
    for (const int pairs : {1, 40}) {
        SCOPED_TRACE(pairs);
        EngineProcess engine(RC);
        startEngineIdle(engine);
        engine.send("uci");
        ASSERT_TRUE(engine.waitFor("uciok\n")) << engine.output();
        engine.send("position startpos");
        engine.send("go infinite");
        ASSERT_TRUE(engine.waitFor("info depth 3 ", 30)) << engine.output();
        std::string lines;
        for (int i = 0; i < pairs; ++i) lines += "stop\ngo depth 1\n";
        engine.sendRaw(lines);
        for (int i = 0; i <= pairs; ++i) {
            ASSERT_TRUE(engine.waitFor("bestmove ", 30)) << i << "\n" << engine.output();
        }
        engine.send("isready");
        ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.output();
        EXPECT_EQ(countOf(engine.output(), "bestmove "), size_t(pairs + 1)) << engine.output();
        EXPECT_EQ(countOf(engine.output(), "go while searching"), 0u) << engine.output();
        quitEngineCleanly(engine);
    }
}

// "uci" during a search of the xboard side ends the search; the lines right
// behind it are the UCI interpreter's, not the xboard one's.
TEST(WaitingLines, LinesBehindUciDuringAnXboardSearchGoToTheUciInterpreter) {
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {{"isready", "readyok\n"}, {"go depth 1", "bestmove "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EngineProcess engine(RC);
        startEngineIdle(engine);
        engine.sendRaw(std::string("go\nuci\n") + c.line + "\n");
        ASSERT_TRUE(engine.waitFor("uciok\n")) << engine.output();
        ASSERT_TRUE(engine.waitFor(c.answer)) << engine.output();
        engine.send("isready");
        ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.output();
        quitEngineCleanly(engine);
        // Neither interpreter met a line that was not its own.
        std::smatch name;
        ASSERT_TRUE(std::regex_search(engine.output(), name, std::regex("logfile=(\\S+)\n")));
        std::string log;
        ASSERT_TRUE(engine.readFile(name[1], &log));
        for (const std::string& text : {engine.output(), log}) {
            EXPECT_EQ(countOf(text, "unknown command"), 0u) << text;
            EXPECT_EQ(countOf(text, "Error(go)"), 0u) << text;
        }
    }
}

// A takeback while the engine searches its own move gives that search up and
// takes back the user's moves; a ping waiting in front of it changes nothing
// but adds its answer. After "remove" it is the engine's turn again.
TEST(WaitingLines, TakebacksBehindAWaitingPingActOnTheUsersMove) {
    const struct {
        const char* lines;
        const char* userMoves;
        int movesAfter;   // moves the engine announces after the lines came
        int pliesPlayed;  // the game's length in the end
    } cases[] = {
        {"undo\n", "e2e4", 0, 0},
        {"ping 5\nundo\n", "e2e4", 0, 0},
        {"remove\n", "e2e4 e7e5 g1f3", 1, 2},
        {"ping 5\nremove\n", "e2e4 e7e5 g1f3", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EngineProcess engine(RC);
        startEngineIdle(engine);
        for (const char* line : {"new", "force"}) engine.send(line);
        std::string moves = c.userMoves;
        for (size_t at = 0; at < moves.size(); at += 5)
            engine.send("usermove " + moves.substr(at, 4));
        for (const char* line : {"st 2", "nopost", "go"}) engine.send(line);
        ASSERT_TRUE(engine.waitFor("comptime ")) << engine.output();
        engine.drain(0.5);
        ASSERT_EQ(matchesOf(engine.output(), "\nmove [a-h]"), 0u) << "moved too soon";
        const size_t sent = engine.output().size();
        engine.sendRaw(c.lines);
        if (c.movesAfter > 0) {
            ASSERT_TRUE(engine.waitFor("\nmove ", 10)) << engine.output();
        }
        engine.send("h");
        engine.send("ping 9");
        ASSERT_TRUE(engine.waitFor("pong 9\n", 10)) << engine.output();
        quitEngineCleanly(engine);
        const std::string after = engine.output().substr(sent);
        EXPECT_EQ(matchesOf(after, "\nmove [a-h]"), size_t(c.movesAfter)) << after;
        EXPECT_EQ(matchesOf(after, "\nmove \\d+, "), size_t(c.pliesPlayed)) << after;
        EXPECT_EQ(matchesOf(after, "\nmove 0, \\(P\\)e2e4"), c.pliesPlayed > 0 ? 1u : 0u) << after;
        if (strstr(c.lines, "ping 5")) {
            // The answer follows the lines before the ping, not the takeback.
            const size_t pong = after.find("pong 5\n");
            ASSERT_NE(pong, std::string::npos) << after;
            EXPECT_EQ(matchesOf(after.substr(0, pong), "\nmove [a-h]"), 0u) << after;
        }
        EXPECT_EQ(countOf(after, "Error"), 0u) << after;
    }
}

}  // namespace
