// Bad input on every path into the engine: set-up positions no game can
// reach, clock and depth values far out of range, broken configuration,
// book, EPD and game files. Each gets an answer or a documented treatment,
// and the engine goes on answering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace {

void expectAlive(EngineProcess& engine, int id) {
    engine.send("ping " + std::to_string(id));
    EXPECT_TRUE(engine.waitFor("pong " + std::to_string(id) + "\n")) << engine.unread();
}

// A clean quit that also left nothing on standard error.
void quitCleanly(EngineProcess& engine) {
    quitEngineCleanly(engine);
    EXPECT_EQ(engine.errors(), "");
}

TEST(Robustness, SetUpPositionsNoGameCanReachAreRefused) {
    const struct {
        const char* fen;
        const char* problem;
        const char* message = nullptr;  // the reader's own, printed before the refusal
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 x - -", "no side to move"},
        {"8/8/8/8/8/8/8/8 w - -", "no white king"},
        {"4k3/8/8/8/8/8/8/3KK3 b - -", "more than one white king"},
        {"K7/8/8/8/8/8/8/8 b - -", "no black king"},
        {"P3k3/8/8/8/8/8/8/4K3 w - -", "a pawn on the first or last rank"},
        // Eighteen queens would make more moves than a move list holds.
        {"Q4QQ1/3Q3Q/1Q5Q/4Q2Q/2Q4Q/Q6Q/3Q3k/KQ3QQQ w - -",
         "more white pieces than promotions give"},
        {"pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp/pppppppp w - -",
         "no white king"},
        {"4k3/8/8/8/8/8/8/4K2r b - -", "the side not to move is in check"},
        // Malformed ranks would shift the squares into another position.
        {"rnbqkbn/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank 8 does not hold 8 squares"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank 7 does not hold 8 squares",
         "Error(Bad FEN): not 8 per row\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq -", "rank 1 does not hold 8 squares",
         "Error(Bad FEN): not 8 per row\n"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
         "rank 6 holds an unknown character", "Error (Unknown FEN character 9)\n"},
        {"4k3/8/8/8/8/8/8/8/4K3 w - -", "the board field has 9 ranks, not 8"},
        {"4k3/8/8/8/8/8/4K3 w - -", "the board field has 7 ranks, not 8"},
        {"4k3/8/8/8/8/8/8/4K3 w - - x;", "an empty EPD operation", "Error: NULL token\n"},
    };
    int id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
        startEngineIdle(engine);
        engine.send(std::string("setboard ") + c.fen);
        if (c.message) {
            EXPECT_TRUE(engine.waitFor(c.message)) << engine.unread();
        }
        EXPECT_TRUE(
            engine.waitFor(std::string("tellusererror Illegal position: ") + c.problem + "\n"))
            << engine.unread();
        // The game goes on from the start position it had: twenty moves.
        for (const char* line : {"list", "perft 1", "eval", "see", "usermove e2e4", "sd 2", "go"})
            engine.send(line);
        EXPECT_TRUE(engine.waitFor("move ")) << engine.unread();
        expectAlive(engine, id++);
        EXPECT_NE(engine.output().find("perft 1: 20 nodes"), std::string::npos) << engine.output();
        EXPECT_EQ(engine.output().find("King will be captured"), std::string::npos);
        quitCleanly(engine);
    }
}

TEST(Robustness, EnPassantFieldWithoutADoubleStepCountsForNothing) {
    // The white pawn on h5 could take on g6 only if a black pawn stood on g5.
    const struct {
        const char* fen;
        const char* perft;
    } cases[] = {
        {"4k3/8/8/7P/8/8/8/4K3 w - g6", "perft 2: 30 nodes"},
        {"4k3/8/8/6pP/8/8/8/4K3 w - g6", "perft 2: 40 nodes"},
        {"4k3/8/8/8/8/8/8/4K3 b - e3", "perft 2: 25 nodes"},
    };
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        engine.send(std::string("setboard ") + c.fen);
        engine.send("perft 2");
        EXPECT_TRUE(engine.waitFor(c.perft)) << engine.unread();
    }
    expectAlive(engine, 1);
    EXPECT_EQ(engine.output().find("tellusererror"), std::string::npos) << engine.output();
    quitCleanly(engine);
}

TEST(Robustness, ClockAndDepthValuesFarOutOfRangeStillGiveAMoveInTime) {
    // Each control is set after new; the engine, Black, must answer e2e4 well
    // inside the time its clock shows.
    const struct {
        std::vector<std::string> lines;
        double seconds;  // the move must come within this
    } cases[] = {
        {{"level 0 0 0", "time 0", "otim 0"}, 2},
        {{"time -5000"}, 2},
        {{"time -99999999999999999999"}, 2},
        {{"level 2147483647 99999999999 99999999999", "time 500"}, 4},
        {{"level -40 -5 -3", "time 300"}, 3},
        {{"level 0 0 99999999", "time 50"}, 1},
        {{"level 0 1 30", "time 100"}, 1},
        {{"level 40 0:20 0", "time 10"}, 1},
        {{"level 1 5 0", "time 200"}, 2},
        {{"sd 2147483647", "time 100"}, 1},
        {{"sd -5", "time 100"}, 1},
        {{"sd 99999999999999999999", "time 100"}, 1},
        {{"time 99999999999999", "sd 3"}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
        startEngineIdle(engine);
        engine.send("new");
        for (const std::string& line : c.lines) engine.send(line);
        engine.send("usermove e2e4");
        EXPECT_TRUE(engine.waitFor("\nmove ", c.seconds + 0.5)) << engine.unread();
        expectAlive(engine, 1);
        quitCleanly(engine);
    }
}

TEST(Robustness, PonderingEngineAnswersWithinALowClock) {
    // After its move the engine ponders; the opponent's move ends that search,
    // and the answer must come within the little time its clock shows. White's
    // rook walks along the first rank, where Black can never give check.
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\nresign 5000\n"}});
    startEngineIdle(engine);
    for (const char* line : {"new", "hard", "level 0 0:05 0", "setboard k7/p7/8/8/8/8/8/K6R w - -",
                             "time 300", "otim 300", "usermove h1g1"})
        engine.send(line);
    ASSERT_TRUE(engine.waitFor("\nmove ", 3)) << engine.unread();
    const struct {
        const char* clock;
        const char* move;
        double seconds;
    } replies[] = {{"time 150", "usermove g1f1", 1.5},
                   {"time 20", "usermove f1e1", 0.2},
                   {"time 0", "usermove e1d1", 0},
                   {"time -300", "usermove d1c1", 0}};
    for (const auto& r : replies) {
        SCOPED_TRACE(r.clock);
        engine.drain(0.3);  // let the ponder search get going
        engine.send(r.clock);
        engine.send("otim 200");
        engine.send(r.move);
        EXPECT_TRUE(engine.waitFor("\nmove ", r.seconds + 0.5)) << engine.unread();
    }
    expectAlive(engine, 1);
    EXPECT_EQ(engine.output().find("Error"), std::string::npos) << engine.output();
    quitCleanly(engine);
}

TEST(Robustness, BrokenConfigurationLines) {
    const struct {
        std::string rc;
        std::string expect;
    } cases[] = {
        {std::string("\x01\xff\x7f garbage\nresign 300\n"),
         "Error (unknown RC command): \x01\xff\x7f\n# Resign Threshold set to 300\n"},
        {"hash 1\r\nresign 400\r\n", "# Resign Threshold set to 400\n"},
        {"resign\n", "# Resign Threshold set to 0\n"},
        {"resign 99999999999999999999\n", "# Resign Threshold set to 2147483647\n"},
        {"hash 99999999999999999999\nhash 1\n", "# Hash size 99999999999999999999 MB is too large"},
        {"book " + std::string(200, 'b') + "\n", "Error (book name longer than 95 characters)"},
        {"resign 250", "# Resign Threshold set to 250\n"},  // no line end at the end
        {std::string("resign 1\0 junk\nresign 2\n", 24), "# Resign Threshold set to 2\n"},
        // A book name with blanks is refused, not cut to its first word.
        {"book my book.txt\nresign 3\n",
         "Error (book name holds a blank): my book.txt\n"
         "# Resign Threshold set to 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rc.substr(0, 30));
        EngineProcess engine(EngineFiles{{"Skarvel.rc", c.rc}});
        startEngineIdle(engine);
        EXPECT_NE(engine.output().find(c.expect), std::string::npos) << engine.output();
        expectAlive(engine, 1);
        quitCleanly(engine);
    }
}

TEST(Robustness, BrokenBookFilesLeaveTheMoveToTheSearchAndUpgradeCleanly) {
    const std::string cases[] = {
        "",                                                 // empty file
        "\n",                                               // one empty line
        "     10e2",                                        // short line, no line end
        "     10e2e4e7e5\n  5d2d4\n     -3c2c4e7e5g1f3\n",  // lines of unequal length
        std::string("\x00\xff\x01\x02\x03\x04\x05\x06\x07\n\xfe\xfd\n", 13),
        "     10" + std::string(2000, 'e') + "\n",  // a line far longer than a record is read
        "     10e7e5e7e5\n     10e7e5e7e5\n",       // moves that are not legal
        "  xxxxxe2e4e7e5\n",                        // no score
    };
    int id = 1;
    for (const std::string& book : cases) {
        SCOPED_TRACE(book.substr(0, 20));
        EngineProcess engine(EngineFiles{{"Skarvel.rc", "book b.txt\nhash 1\n"}, {"b.txt", book}});
        startEngineIdle(engine);
        for (const char* line : {"new", "level 0 0:10 0", "time 200", "usermove d2d4"})
            engine.send(line);
        EXPECT_TRUE(engine.waitFor("\nmove ", 5)) << engine.unread();
        // The upgrade replays whatever the records hold.
        engine.send("force");
        engine.send("upgrade");
        EXPECT_TRUE(engine.waitFor("finished book upgrade.\n", 10)) << engine.unread();
        expectAlive(engine, id++);
        quitCleanly(engine);
    }
}

TEST(Robustness, EpdSuiteWithBrokenRecords) {
    const std::string suite =
        "8/8/8/8/8/8/8/8 w - - bm e4; id \"empty\";\n"  // no kings: skipped
        "\n"
        "4k3/8/8/8/8/8/8/4K2r b - - bm Kd8; id \"wrong side\";\n"       // skipped
        "6k1/5ppp/8/8/8/8/5PP/3R2K1 w - - bm Rd8#; id \"short\";\n"     // skipped: squares shift
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; ; id \"stray\";\n"  // the position as written
        + std::string("\x01\x02\xff\xfe\n", 5) +                        // garbage: skipped
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - bm Rd8#; id \"mate\"; " + std::string(1500, 'x') +
        "\n"  // read whole: no part of it is a record of its own
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5";  // no line end
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}, {"suite.epd", suite}});
    startEngineIdle(engine);
    engine.send("epdscore suite.epd 0");
    ASSERT_TRUE(engine.waitFor("Done EPD\n", 30)) << engine.output();
    const std::string& out = engine.output();
    EXPECT_EQ(countOf(out, "Error (illegal position): "), 4u) << out;
    EXPECT_NE(out.find("Error (illegal position): rank 2 does not hold 8 squares\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Error (illegal position): no white king\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Error (illegal position): the side not to move is in check\n"),
              std::string::npos)
        << out;
    // The three playable records are searched and found, the one with an
    // empty operation too.
    EXPECT_NE(out.find("\"mate\"     Rd8#     d1d8"), std::string::npos) << out;
    EXPECT_NE(out.find("\"stray\"     Rd8#     d1d8"), std::string::npos) << out;
    EXPECT_NE(out.find("Bb5     f1b5"), std::string::npos) << out;
    expectAlive(engine, 1);
    // The board holds the last record that was searched.
    engine.send("list");
    EXPECT_TRUE(engine.waitFor("f1b5")) << engine.unread();
    quitCleanly(engine);
}

TEST(Robustness, GameFileWithBrokenMoveText) {
    const std::string games =
        "[Event \"broken\"]\n"
        "1. e4 e5 2. Qxf7 {an impossible capture} Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n"
        "[Event \"comment never closed\"]\n"
        "1. d4 {runs on and on\n" +
        std::string(600, 'y') + " " + std::string(300, 'z') + "\n" +
        std::string("\x01\xff\xfe 1. e4\0 e5\n", 14) +
        "[Event \"cut off\"]\n"
        "1. e4 e5 2. Nf3 Nc";  // ends without a line end
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}, {"games.pgn", games}});
    startEngineIdle(engine);
    engine.send("book games.pgn");
    expectAlive(engine, 1);
    std::string converted;
    EXPECT_TRUE(engine.readFile("games.pgn.txt", &converted));
    EXPECT_EQ(converted, "");  // no game reached 30 plies
    // The board is the start position again.
    engine.send("perft 1");
    EXPECT_TRUE(engine.waitFor("perft 1: 20 nodes")) << engine.unread();
    quitCleanly(engine);
}

// A book without line ends (/dev/zero) hung the start-up, and a book past
// 2 GB reported a negative count of lines (in skarvel32).
TEST(Robustness, BooksTheEngineCannotOrCanHardlyRead) {
    const struct {
        const char* name;
        const char* printed;
    } cases[] = {
        {"/dev/zero", "Cannot open book2 file /dev/zero.\n# /dev/zero: not a regular file\n"},
        {"noend.txt",
         "Cannot open book2 file noend.txt.\n# noend.txt: first line longer than 255 characters\n"},
        // A first record of 128 bytes, and a file of 2.2 GB made of holes.
        {"huge.txt", "#book huge.txt has 17187500 lines.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine(
            EngineFiles{{"Skarvel.rc", std::string("book ") + c.name + "\nhash 1\n"},
                        {"noend.txt", std::string(100000, 'e')},
                        {"huge.txt", "      0" + std::string(120, 'e') + "\n"}});
        ASSERT_EQ(truncate(engine.path("huge.txt").c_str(), 2200000000), 0);
        ASSERT_TRUE(engine.start()) << engine.failure();
        ASSERT_TRUE(engine.waitFor(" random numbers\n", 60)) << engine.output();
        EXPECT_NE(engine.output().find(c.printed), std::string::npos) << engine.output();
        // The engine plays on: no line continues this game.
        for (const char* line : {"new", "sd 1", "usermove e2e4"}) engine.send(line);
        EXPECT_TRUE(engine.waitFor("\nmove ")) << engine.unread();
        quitCleanly(engine);
    }
}

// A long tool run read no input before its end, so quit could not stop it.
// Now quit and ? stop it between two records; the end of the input lets it
// finish, and the engine then ends.
TEST(Robustness, ToolRunsStopOnQuitAndQuestionButNotAtTheEndOfInput) {
    std::string junk;
    for (int i = 0; i < 300000; ++i) junk += "junk\n";
    // A conversion is quick: a stopped one needs far more games than the run
    // can finish while the stop is on its way; the one left to its end does not.
    const std::string game = "[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 1-0\n";
    std::string games, shortGames;
    for (int i = 0; i < 300000; ++i) games += game;
    for (int i = 0; i < 20000; ++i) shortGames += game;
    const struct {
        std::string command;
        std::string stop;  // "" closes the input instead
        std::string done;  // printed when the run is over
    } cases[] = {
        {"epdscore junk.epd 1", "quit", "Done EPD\n"},
        {"epdscore junk.epd 1", "?", "Done EPD\n"},
        {"book games.pgn", "quit", ""},
        {"book games.pgn", "?", ""},
        {"epdscore junk.epd 1", "", "Done EPD\n"},
        {"book short.pgn", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " / " + c.stop);
        EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"},
                                         {"junk.epd", junk},
                                         {"games.pgn", games},
                                         {"short.pgn", shortGames}});
        startEngineIdle(engine);
        engine.send(c.command);
        engine.drain(0.3);
        const size_t records = countOf(engine.output(), "junk\n");
        if (c.stop.empty()) {
            engine.closeInput();
            ExitStatus st = engine.waitExit(300);
            EXPECT_TRUE(st.exitedWith(0)) << st.describe();
            // Every record was read: the last one too, and the closing lines follow.
            if (!c.done.empty()) {
                EXPECT_EQ(countOf(engine.output(), "\njunk\n"), 300000u);
                EXPECT_NE(engine.output().find(c.done), std::string::npos);
            } else {
                EXPECT_EQ(countOf(engine.output(), "white won/"), 20000u);
            }
            EXPECT_NE(engine.output().find(CLOSING_LINES), std::string::npos);
            continue;
        }
        engine.send(c.stop);
        if (c.stop == "quit") {
            ExitStatus st = engine.waitExit(10);
            EXPECT_TRUE(st.exitedWith(0)) << st.describe();
        } else {
            if (!c.done.empty()) {
                EXPECT_TRUE(engine.waitFor(c.done)) << engine.unread().substr(0, 500);
            }
            expectAlive(engine, 1);
            quitCleanly(engine);
        }
        // Stopped well before its end.
        if (!c.done.empty()) {
            EXPECT_GT(records, 0u);
            EXPECT_LT(countOf(engine.output(), "\njunk\n"), 300000u);
        } else {
            EXPECT_LT(countOf(engine.output(), "white won/"), 300000u);
        }
    }
}

}  // namespace
