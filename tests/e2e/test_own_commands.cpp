// The engine's own commands through the real binary: bench as the search's
// signature, the perft self-test, named positions, status, history, and what
// these commands do when they arrive during a search.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine_process.h"

namespace {

// Total node count of bench: the search's signature. Both builds must give it;
// a change of the search that alters it on purpose updates it here.
const char* const BENCH_SIGNATURE = "20819705";

TEST(OwnCommands, BenchPrintsThreeElapsedLinesAndItsSignature) {
    EngineProcess engine;  // no configuration: the default table size
    startEngineIdle(engine);
    size_t from = engine.cursor();
    engine.send("bench");
    ASSERT_TRUE(engine.waitFor("Total elapsed time ", 600)) << engine.unread();
    ASSERT_TRUE(engine.waitFor("\n")) << engine.unread();
    std::string out = engine.output().substr(from);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(countOf(out, "\ntestpos" + std::to_string(i) + "\n"), 1u) << i;
    EXPECT_LT(out.find("\ntestpos9\n"), out.find("\ntestpos10\n"));
    EXPECT_EQ(countOf(out, "\nElapsed time "), 3u) << out;
    EXPECT_LT(out.rfind("\nElapsed time "), out.find("\ntestpos4\n"));
    std::smatch total;
    ASSERT_TRUE(std::regex_search(out, total, std::regex("Total bench nodes: ([0-9]+)\n")));
    EXPECT_EQ(total[1], BENCH_SIGNATURE);
    // bench leaves its last depth and its clock behind.
    engine.send("status");
    EXPECT_TRUE(engine.waitFor("fixedDepth=4\n")) << engine.unread();
    quitEngineCleanly(engine);
}

TEST(OwnCommands, PerftSelfTestPassesFiveTimes) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    size_t from = engine.cursor();
    engine.send("test");
    ASSERT_TRUE(engine.waitFor("Total time: ", 900)) << engine.unread();
    std::string out = engine.output().substr(from);
    EXPECT_EQ(countOf(out, "pass\n"), 5u) << out;
    EXPECT_EQ(countOf(out, "FAIL!"), 0u) << out;
    EXPECT_NE(out.find("perft 5: 4865609 nodes"), std::string::npos) << out;
    EXPECT_NE(out.find("perft 5: 193690690 nodes"), std::string::npos) << out;
    quitEngineCleanly(engine);
}

TEST(OwnCommands, NamedPositions) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    std::string err = runSession(
        engine,
        {
            {"set kiwi",
             "kiwi: r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -\n"},
            {"perft 1", "perft 1: 48 nodes"},
            {"set 55",
             "fine55: r4rk1/n1pp1ppp/p7/1pqPp3/6n1/PB1PPN1P/1PP3P1/R3QRK1 b - - bm Nxe3\n"},
            {"set bench", "FEN3: 1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -\n"},
            {"set FEN6", "FEN6: 8/8/4Pk1p/3K1Ppr/8/8/R7/8 w - g6\n"},
            {"set WAC109b", "WAC109b: rn2k1nr/pb3ppp/8/1p2B3/8/1P6/P2PPPPP/R3KB1R b KQkq \x96\n"},
            {"set fine70", "fine70: 8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - -\n"},
        });
    EXPECT_EQ(err, "");
    // Names outside the table, fine55 among them, do nothing and say nothing.
    for (const char* line : {"set fine55", "set nosuch", "set", "set kiwikiwikiwikiwikiwi"}) {
        SCOPED_TRACE(line);
        size_t from = engine.cursor();
        engine.send(line);
        engine.send("ping 3");
        ASSERT_TRUE(engine.waitFor("pong 3\n")) << engine.unread();
        EXPECT_EQ(engine.output().substr(from), "pong 3\n");
    }
    engine.send("perft 1");  // still the last position loaded: fine70
    EXPECT_TRUE(engine.waitFor("perft 1: 3 nodes")) << engine.unread();
    quitEngineCleanly(engine);
}

TEST(OwnCommands, StatusAndHistory) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 24\n"}});
    startEngineIdle(engine);
    std::string err = runSession(
        engine, {
                    {"status", "inSearch=0 endSearch="},
                    {"", " inPonder=0\nfixedDepth=0\n"},
                    {"", "Hash table: 1000000 entries, 0.000000 filled = 0.000000 pct filled.\n"},
                    {"new", ""},
                });
    EXPECT_EQ(err, "");
    // Right after new the history is empty: the pong follows at once.
    size_t from = engine.cursor();
    engine.send("h");
    engine.send("ping 1");
    ASSERT_TRUE(engine.waitFor("pong 1\n")) << engine.unread();
    EXPECT_EQ(engine.output().substr(from), "pong 1\n");
    engine.send("sd 3");
    engine.send("usermove e2e4");
    ASSERT_TRUE(engine.waitFor("\nmove ", 60)) << engine.unread();
    engine.send("h");
    EXPECT_TRUE(engine.waitFor("move 0, (P)e2e4( ) spec=0  score: 0\nmove 1, ("))
        << engine.unread();
    EXPECT_TRUE(engine.waitFor(" score: ")) << engine.unread();
    from = engine.cursor();
    engine.send("status");
    EXPECT_TRUE(engine.waitFor("fixedDepth=3\n")) << engine.unread();
    std::smatch filled;
    ASSERT_TRUE(engine.waitFor(" pct filled.\n")) << engine.unread();
    std::string out = engine.output().substr(from);
    ASSERT_TRUE(std::regex_search(out, filled,
                                  std::regex("1000000 entries, ([0-9]+)\\.000000 filled = 0\\.")));
    EXPECT_GT(std::stoi(filled[1]), 0);
    quitEngineCleanly(engine);
}

// Commands that replace the position or search and count on the search's
// tables wait until the search has ended; harmless reads run at once.
TEST(OwnCommands, CommandsDuringTheEnginesSearchWaitForItsMove) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 8\n"}});
    startEngineIdle(engine);
    engine.send("new");
    engine.send("usermove e2e4");  // the engine, black, thinks for a few seconds
    ASSERT_TRUE(engine.waitFor("\n 3 ", 30)) << engine.unread();
    size_t from = engine.cursor();
    engine.send("set kiwi");
    engine.send("perft 2");
    engine.send("see");
    engine.send("bench");  // would take long: waits, then is overtaken by quit
    ASSERT_TRUE(engine.waitFor("\nmove ", 60)) << engine.unread();
    ASSERT_TRUE(engine.waitFor("kiwi: ", 30)) << engine.unread();
    ASSERT_TRUE(engine.waitFor("perft 2: 2039 nodes", 30)) << engine.unread();
    ASSERT_TRUE(engine.waitFor("SEE(", 30)) << engine.unread();
    ASSERT_TRUE(engine.waitFor("\ntestpos1\n", 30)) << engine.unread();
    std::string out = engine.output().substr(from);
    EXPECT_EQ(out.find("Problem: Search has corrupted mainBoard"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    // A quit during the benchmark ends it after the search under way.
    quitEngineCleanly(engine);
    EXPECT_EQ(engine.output().find("\ntestpos10\n"), std::string::npos) << engine.output();
}

TEST(OwnCommands, CommandsDuringPonderingStopIt) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 8\n"}});
    startEngineIdle(engine);
    engine.send("hard");
    engine.send("new");
    engine.send("time 3000");  // a short think, then pondering without a depth limit
    engine.send("usermove e2e4");
    ASSERT_TRUE(engine.waitFor("\nmove ", 60)) << engine.unread();
    ASSERT_TRUE(engine.waitFor("\n#  2 ", 30)) << engine.unread();  // pondering
    engine.send("status");  // a harmless read: answered during the ponder search
    ASSERT_TRUE(engine.waitFor("inSearch=", 10)) << engine.unread();
    EXPECT_TRUE(engine.waitFor(" inPonder=1\n")) << engine.unread();
    // A ponder search only ends when something stops it: a waiting command
    // stops it rather than wait behind it for ever.
    engine.send("set kiwi");
    ASSERT_TRUE(engine.waitFor("kiwi: ", 20)) << engine.unread();
    engine.send("perft 1");
    EXPECT_TRUE(engine.waitFor("perft 1: 48 nodes", 10)) << engine.unread();
    quitEngineCleanly(engine);
}

}  // namespace
