// A game between two engines, driven the way a GUI in two-machine mode
// drives them: feature negotiation, the per-game set-up, clocks before every
// move, moves relayed as usermove, then result, force, ping and quit.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// What a GUI sends when it starts an engine, and the per-game set-up.
void negotiate(EngineProcess& engine, int pingId) {
    std::string err = runSession(
        engine, {
                    {"xboard", "# xboard mode activated\n"},
                    {"protover 2", "feature done=1\n"},
                    {"accepted done", ""},
                    {"accepted colors", ""},
                    {"accepted setboard", ""},
                    {"accepted usermove", ""},
                    {"accepted myname", ""},
                    {"accepted ping", ""},
                    {"new", ""},
                    {"random", ""},
                    {"level 40 1 0", "Time control: 40 moves in 1.000000 minutes.\n"},
                    {"post", ""},
                    {"hard", ""},
                    {"easy", ""},
                    {"ping " + std::to_string(pingId), "pong " + std::to_string(pingId) + "\n"},
                });
    ASSERT_EQ(err, "");
}

// Waits for the next announced move and returns it ("" on timeout).
std::string nextMove(EngineProcess& engine, double seconds) {
    if (!engine.waitFor("\nmove ", seconds)) return "";
    size_t start = engine.cursor();
    if (!engine.waitFor("\n", 2)) return "";
    return engine.output().substr(start, engine.cursor() - 1 - start);
}

// Every line that reports an error, except the two a GUI session always
// brings: the ping feature the engine does not check off, and the GUI's
// "computer" command, which the engine does not know.
std::vector<std::string> unexpectedErrors(const EngineProcess& engine) {
    std::vector<std::string> bad;
    for (const std::string& line : engine.lines()) {
        if (line.find("rror") == std::string::npos && line.find("llegal") == std::string::npos)
            continue;
        if (line == "#Error: unknown feature ping accepted") continue;
        if (line == "Error (unknown command): computer") continue;
        bad.push_back(line);
    }
    return bad;
}

TEST(GuiSession, TwoEnginesPlayAGameAndQuitCleanly) {
    // Resigning is switched off so the game runs its course; 16 MB tables.
    const EngineFiles rc = {{"Skarvel.rc", "hash 16\nresign 100000\n"}};
    EngineProcess white(rc), black(rc);
    ASSERT_TRUE(white.start()) << white.failure();
    ASSERT_TRUE(black.start()) << black.failure();
    negotiate(white, 1);
    negotiate(black, 1);
    // The engine that plays black waits in force mode for the first move;
    // white is told to go.
    black.send("force");
    white.send("force");
    white.send("computer");
    black.send("computer");

    int whiteClock = 3000, blackClock = 3000;  // centiseconds, half a minute each
    const int plies = 16;
    std::string lastMove;
    for (int ply = 0; ply < plies; ++ply) {
        bool whiteMoves = ply % 2 == 0;
        EngineProcess& mover = whiteMoves ? white : black;
        int own = whiteMoves ? whiteClock : blackClock;
        int other = whiteMoves ? blackClock : whiteClock;
        mover.send("time " + std::to_string(own));
        mover.send("otim " + std::to_string(other));
        if (ply > 0) mover.send("usermove " + lastMove);
        if (ply < 2) mover.send("go");  // each engine takes its side on its first move
        if (ply == 5) mover.send("?");  // the GUI's move-now button
        std::string move = nextMove(mover, 30);
        // A game that ends early (mate or a draw claimed by an engine) ends the relay.
        if (move.empty() &&
            std::regex_search(mover.output(), std::regex("\n(1-0|0-1|1/2-1/2) \\{")))
            break;
        if (!std::regex_match(move, std::regex("[a-h][1-8][a-h][1-8][qrbn]?"))) {
            // Whether the engine ended (and how) or is still at work tells a
            // crash from a hang; a crash leaves its report on standard error.
            const std::string state = mover.waitExit(1).describe();
            FAIL() << "ply " << ply << ": \"" << move << "\" (engine: " << state << ")\n"
                   << mover.output() << "\n--- standard error:\n"
                   << mover.errors();
        }
        (whiteMoves ? whiteClock : blackClock) -= 100;  // roughly what a move costs
        lastMove = move;
    }

    // The end of the game as a GUI closes it.
    for (EngineProcess* engine : {&white, &black}) {
        std::string err =
            runSession(*engine, {
                                    {"result 1/2-1/2 {adjourned}", "# result received.\n"},
                                    {"force", ""},
                                    {"ping 9", "pong 9\n"},
                                });
        EXPECT_EQ(err, "");
        engine->send("quit");
    }
    for (EngineProcess* engine : {&white, &black}) {
        ExitStatus st = engine->waitExit();
        EXPECT_TRUE(st.exitedWith(0)) << st.describe() << "\n" << engine->output();
        EXPECT_TRUE(engine->waitForAnywhere("#closed logstream. bye!\n")) << engine->output();
        std::vector<std::string> bad = unexpectedErrors(*engine);
        EXPECT_TRUE(bad.empty()) << bad.front() << "\n" << engine->output();
        EXPECT_EQ(engine->errors(), "");
    }
}

}  // namespace
