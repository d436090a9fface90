// A whole game between two engine processes at a fast time control, relayed
// move by move through the protocol the way an interface does it. Every move
// must be accepted by the other engine, nobody may run out of time, and the
// game ends with a result line or with the driver's adjudication.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int START_CENTISECONDS = 2000;  // twenty seconds for the whole game
constexpr int ADJUDICATE_AFTER = 160;     // plies

const std::regex RESULT_LINE("(^|\n)((1-0|0-1|1/2-1/2) \\{[^}\n]*\\})\n");

struct Turn {
    std::string move;    // the announced move, "" when the game ended instead
    std::string result;  // a result line, "resign", or ""
};

// Waits until the engine announces a move or ends the game, reading only the
// output after *seen, and moves *seen past what it used.
Turn nextTurn(EngineProcess& engine, size_t* seen, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    static const std::regex moveLine("(^|\n)move ([^\n]*)\n");
    static const std::regex resignLine("(^|\n)resign\n");
    for (;;) {
        const std::string fresh = engine.output().substr(*seen);
        // The first of a move, a result line and a resignation wins.
        Turn turn;
        size_t first = std::string::npos, end = 0;
        std::smatch m;
        if (std::regex_search(fresh, m, moveLine)) {
            first = size_t(m.position(0));
            end = first + size_t(m.length(0));
            turn.move = m[2];
        }
        if (std::regex_search(fresh, m, RESULT_LINE) && size_t(m.position(0)) < first) {
            first = size_t(m.position(0));
            end = first + size_t(m.length(0));
            turn = Turn{"", m[2]};
        }
        if (std::regex_search(fresh, m, resignLine) && size_t(m.position(0)) < first) {
            first = size_t(m.position(0));
            end = first + size_t(m.length(0));
            turn = Turn{"", "resign"};
        }
        if (first != std::string::npos) {
            *seen += end;
            return turn;
        }
        // Wait for the next line (the cursor runs over the lines already read).
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0 || !engine.waitFor("\n", left)) return Turn{};
    }
}

void startEngine(EngineProcess& engine, bool ponder) {
    ASSERT_TRUE(engine.start()) << engine.failure();
    const std::string err =
        runSession(engine, {
                               {"xboard", "# xboard mode activated\n"},
                               {"protover 2", "feature done=1\n"},
                               {"new", ""},
                               {"level 0 1 0", "Time control: 0 moves in 1.000000 minutes.\n"},
                               {"post", ""},
                               {ponder ? "hard" : "easy", ""},
                               {"ping 1", "pong 1\n"},
                           });
    ASSERT_EQ(err, "");
}

// Lines that must never appear in a game.
std::vector<std::string> faults(const EngineProcess& engine) {
    std::vector<std::string> bad;
    for (const std::string& line : engine.lines()) {
        for (const char* fault :
             {"Error(illegal move)", "Problem:", "Search Error", "Hashing problem",
              "King will be captured", "Error (", "ERROR", "Error:"}) {
            if (line.find(fault) != std::string::npos) bad.push_back(line);
        }
    }
    return bad;
}

}  // namespace

TEST(SearchGame, TwoEnginesPlayAWholeGameWithinTheirClocks) {
    // The engine resigns only when it is lost for good; the log is the only file.
    const EngineFiles rc = {{"Skarvel.rc", "hash 8\nresign 1500\nbook off\n"}};
    EngineProcess white(rc), black(rc);
    startEngine(white, false);
    startEngine(black, true);  // Black ponders on White's time
    white.send("force");       // White waits for its first go

    int clock[2] = {START_CENTISECONDS, START_CENTISECONDS};
    size_t seen[2] = {white.output().size(), black.output().size()};
    EngineProcess* engines[2] = {&white, &black};
    std::vector<std::string> moves;
    std::string result;
    int ply = 0;
    for (; ply < ADJUDICATE_AFTER; ++ply) {
        const int side = ply % 2;
        EngineProcess& mover = *engines[side];
        mover.send("time " + std::to_string(clock[side]));
        mover.send("otim " + std::to_string(clock[1 - side]));
        const auto sent = Clock::now();
        mover.send(ply == 0 ? std::string("go") : "usermove " + moves.back());

        const size_t before = seen[side];
        const Turn turn = nextTurn(mover, &seen[side], clock[side] / 100.0 + 5);
        ASSERT_EQ(mover.output().find("Error(illegal move)", before), std::string::npos)
            << "ply " << ply << ": " << (ply ? moves.back() : "") << " was refused\n"
            << mover.output().substr(before);
        const double used = std::chrono::duration<double>(Clock::now() - sent).count();
        if (!turn.result.empty()) {
            result = turn.result;
            break;
        }
        ASSERT_FALSE(turn.move.empty()) << "ply " << ply << ": no move\n" << mover.output();
        ASSERT_TRUE(std::regex_match(turn.move, std::regex("[a-h][1-8][a-h][1-8][qrbn]?")))
            << "ply " << ply << ": \"" << turn.move << "\"";
        clock[side] -= int(used * 100 + 0.5);
        ASSERT_GT(clock[side], 0) << (side ? "Black" : "White") << " lost on time at ply " << ply;
        moves.push_back(turn.move);
    }

    if (result.empty() && ply == ADJUDICATE_AFTER) {
        result = "adjudicated";
        for (EngineProcess* e : engines) e->send("result 1/2-1/2 {adjudicated}");
    }
    ASSERT_FALSE(result.empty()) << "the game neither ended nor reached adjudication";
    if (result != "resign" && result != "adjudicated") {
        // The side to move can only lose, and both engines see the same end.
        const bool whiteToMove = moves.size() % 2 == 0;
        if (result.rfind("1-0", 0) == 0) {
            EXPECT_FALSE(whiteToMove) << result;
        }
        if (result.rfind("0-1", 0) == 0) {
            EXPECT_TRUE(whiteToMove) << result;
        }
        EngineProcess& other = *engines[moves.size() % 2 == 0 ? 1 : 0];
        EXPECT_TRUE(other.waitForAnywhere(result + "\n", 5))
            << "the engine that made the last move saw no end: " << result;
    }

    for (EngineProcess* e : engines) {
        e->send("force");
        e->send("quit");
    }
    for (EngineProcess* e : engines) {
        const ExitStatus st = e->waitExit(15);
        EXPECT_TRUE(st.exitedWith(0)) << st.describe();
        const std::vector<std::string> bad = faults(*e);
        EXPECT_TRUE(bad.empty()) << bad.front();
        EXPECT_EQ(e->errors(), "");
    }
    RecordProperty("plies", int(moves.size()));
    RecordProperty("result", result);
    std::printf("game of %zu plies: %s; clocks left %d and %d centiseconds\n", moves.size(),
                result.c_str(), clock[0], clock[1]);
}
