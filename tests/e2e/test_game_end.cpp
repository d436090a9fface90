// Game ends seen from the GUI: result lines, force mode afterwards, and the
// line printed again on a later go.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

namespace {

TEST(GameEnd, SetUpPositionsThatAreOver) {
    const struct {
        const char* name;
        const char* fen;
        const char* result;
    } cases[] = {
        {"white mated", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
         "0-1 {black wins}\n"},
        {"black mated", "rnbqkbnr/ppppp2p/5p2/6pQ/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 3",
         "1-0 {white wins}\n"},
        {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - -", "1/2-1/2 {stalemate}\n"},
        {"bare kings", "8/8/8/4k3/8/8/8/4K3 w - -", "1/2-1/2 {drawn - insufficient material}\n"},
        {"king and knight", "8/8/8/4k3/8/8/8/3NK3 b - -",
         "1/2-1/2 {drawn - insufficient material}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine;
        startEngineIdle(engine);
        engine.send(std::string("setboard ") + c.fen);
        engine.send("go");
        EXPECT_TRUE(engine.waitFor(std::string(c.result) + "Entering forcemode.\n"))
            << engine.output();
        // In force mode the engine waits; a later go prints the result again.
        engine.send("ping 1");
        EXPECT_TRUE(engine.waitFor("pong 1\n")) << engine.unread();
        engine.send("go");
        EXPECT_TRUE(engine.waitFor(std::string(c.result) + "Entering forcemode.\n"))
            << engine.output();
        engine.send("ping 2");
        EXPECT_TRUE(engine.waitFor("pong 2\n")) << engine.unread();
        EXPECT_EQ(engine.output().find("move "), std::string::npos) << engine.output();
        quitEngineCleanly(engine);
    }
}

TEST(GameEnd, MatePlayedOnTheBoard) {
    EngineProcess engine;
    startEngineIdle(engine);
    for (const char* line :
         {"new", "force", "usermove f2f3", "usermove e7e5", "usermove g2g4", "usermove d8h4", "go"})
        engine.send(line);
    EXPECT_TRUE(engine.waitFor("0-1 {black wins}\nEntering forcemode.\n")) << engine.output();
    quitEngineCleanly(engine);
}

// Knights out and back, round after round: from the start position it comes
// back after every fourth move.
void playKnightRounds(EngineProcess& engine, int rounds) {
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int round = 0; round < rounds; ++round)
        for (const char* move : cycle) engine.send(std::string("usermove ") + move);
}

TEST(GameEnd, FourthOccurrenceIsADrawByRepetition) {
    EngineProcess engine;
    startEngineIdle(engine);
    engine.send("new");
    engine.send("force");
    playKnightRounds(engine, 3);
    // After three rounds the start position has come back three times; the
    // fourth round brings it a fourth time.
    engine.send("ping 1");
    ASSERT_TRUE(engine.waitFor("pong 1\n")) << engine.output();
    playKnightRounds(engine, 1);
    engine.send("go");
    EXPECT_TRUE(engine.waitFor("1/2-1/2 {drawn by repetition}\nEntering forcemode.\n"))
        << engine.output();
    EXPECT_EQ(engine.output().find("Error"), std::string::npos) << engine.output();
    quitEngineCleanly(engine);
}

TEST(GameEnd, ThirdOccurrenceIsNotYetADraw) {
    EngineProcess engine;
    startEngineIdle(engine);
    engine.send("new");
    engine.send("force");
    playKnightRounds(engine, 3);
    engine.send("sd 1");
    engine.send("go");
    // The engine plays on (its own move may then repeat the game's positions).
    ASSERT_TRUE(engine.waitFor("\nmove ", 20)) << engine.output();
    EXPECT_EQ(engine.output().substr(0, engine.cursor()).find("1/2-1/2"), std::string::npos)
        << engine.output();
    quitEngineCleanly(engine);
}

}  // namespace
