// The commands a GUI or a chess server sends beyond the basic game: the ones
// that need no answer, takeback, fixed time per move, draw offers, hints,
// book moves, analyze mode and go while pondering.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// Sends a line and a ping behind it; returns what the engine printed in
// between ("" when the line printed nothing).
std::string replyTo(EngineProcess& engine, const std::string& line, int id) {
    const size_t start = engine.cursor();
    const std::string pong = "pong " + std::to_string(id) + "\n";
    engine.send(line);
    engine.send("ping " + std::to_string(id));
    if (!engine.waitFor(pong)) return "no pong after: " + engine.unread();
    return engine.output().substr(start, engine.cursor() - pong.size() - start);
}

// Waits for the engine's move line and reads it whole.
bool waitForMove(EngineProcess& engine) {
    return engine.waitFor("\nmove ") && engine.waitFor("\n");
}

// Lines that report an error or an illegal move.
std::vector<std::string> errorLines(const std::string& out) {
    std::vector<std::string> bad;
    std::regex error("(^|\n)([^\n]*(rror|llegal)[^\n]*)");
    for (std::sregex_iterator it(out.begin(), out.end(), error), end; it != end; ++it)
        bad.push_back((*it)[2]);
    return bad;
}

// A thinking line: depth, score, time, nodes.
const std::regex thinkingLine("\n *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ");

TEST(GuiCommands, InformationCommandsAreReadSilently) {
    EngineProcess engine;
    startEngineIdle(engine);
    const char* const silent[] = {
        "computer",
        "name Some Opponent",
        "rating 2100 1900",
        "ics freechess.org",
        "nps 100000",
        "memory 64",
        "cores 2",
        "egtpath syzygy /tb",
        "option Foo",
        "variant normal",
        "pause",
        "resume",
        "white",
        "black",
        "draw",  // an offer in the start position is declined
    };
    int id = 1;
    for (const char* line : silent) EXPECT_EQ(replyTo(engine, line, id++), "") << line;
    const struct {
        const char* send;
        const char* reply;
    } answered[] = {
        {"variant suicide", "Error (unsupported variant): suicide\n"},
        {"variant", "Error (unsupported variant): \n"},
        {"computers", "Error (unknown command): computers\n"},
        // Outside analyze mode there is no status to report.
        {".", ""},
    };
    for (const auto& c : answered) EXPECT_EQ(replyTo(engine, c.send, id++), c.reply) << c.send;
    quitEngineCleanly(engine);
}

// Takes a move back in a set-up position: the display (which shows the key
// and the castling status), the move list and the move history come back
// exactly, and the move can be played again.
TEST(GuiCommands, UndoRestoresEveryKindOfMove) {
    const struct {
        const char* name;
        const char* fen;
        const char* move;
    } cases[] = {
        {"quiet move", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1"},
        {"capture", "4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", "e4d6"},
        {"capture of a rook that could castle", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8"},
        {"castling king side", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1"},
        {"castling queen side", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8"},
        {"double step", "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4"},
        {"en passant", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3"},
        {"promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q"},
        {"promotion to a knight with capture", "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n"},
    };
    EngineProcess engine;
    startEngineIdle(engine);
    int id = 1;
    replyTo(engine, "force", id++);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replyTo(engine, std::string("setboard ") + c.fen, id++);
        const std::string before = replyTo(engine, "d", id++);
        const std::string moves = replyTo(engine, "list", id++);
        const std::string history = replyTo(engine, "history", id++);
        EXPECT_EQ(replyTo(engine, std::string("usermove ") + c.move, id++), "");
        EXPECT_NE(replyTo(engine, "d", id++), before);
        EXPECT_EQ(replyTo(engine, "undo", id++), "");
        EXPECT_EQ(replyTo(engine, "d", id++), before);
        EXPECT_EQ(replyTo(engine, "list", id++), moves);
        EXPECT_EQ(replyTo(engine, "history", id++), history);
        // Back at the set-up position: no further.
        EXPECT_EQ(replyTo(engine, "undo", id++), "Error (no move to take back): undo\n");
        EXPECT_EQ(replyTo(engine, "d", id++), before);
        EXPECT_EQ(replyTo(engine, std::string("usermove ") + c.move, id++), "");
    }
    quitEngineCleanly(engine);
}

TEST(GuiCommands, RemoveTakesBackTwoPliesAndNeverPastTheStart) {
    EngineProcess engine;
    startEngineIdle(engine);
    int id = 1;
    replyTo(engine, "new", id++);
    replyTo(engine, "force", id++);
    const std::string start = replyTo(engine, "d", id++);
    for (const char* move : {"e2e4", "e7e5", "g1f3"})
        replyTo(engine, std::string("usermove ") + move, id++);
    const std::string afterThree = replyTo(engine, "d", id++);
    // Three plies: remove, then one ply is left, which remove refuses whole.
    EXPECT_EQ(replyTo(engine, "remove", id++), "");
    EXPECT_EQ(replyTo(engine, "remove", id++), "Error (no move to take back): remove\n");
    EXPECT_EQ(replyTo(engine, "undo", id++), "");
    EXPECT_EQ(replyTo(engine, "d", id++), start);
    EXPECT_EQ(replyTo(engine, "undo", id++), "Error (no move to take back): undo\n");
    // The game goes on as if the moves had never been played.
    for (const char* move : {"e2e4", "e7e5", "g1f3"})
        replyTo(engine, std::string("usermove ") + move, id++);
    EXPECT_EQ(replyTo(engine, "d", id++), afterThree);
    // A position set up by a test command has no moves to take back.
    replyTo(engine, "set kiwi", id++);
    EXPECT_EQ(replyTo(engine, "undo", id++), "Error (no move to take back): undo\n");
    quitEngineCleanly(engine);
}

// The engine plays a move, the user takes back both: the engine is to move
// again only after the user's next move, and it plays from the old position.
TEST(GuiCommands, RemoveAfterTheEnginesMoveGoesOnPlaying) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    int id = 1;
    for (const char* line : {"new", "sd 2", "usermove e2e4"}) engine.send(line);
    ASSERT_TRUE(waitForMove(engine)) << engine.output();
    EXPECT_EQ(replyTo(engine, "remove", id++), "");
    engine.send("usermove d2d4");
    ASSERT_TRUE(engine.waitFor("\nmove ")) << engine.output();
    EXPECT_TRUE(errorLines(engine.output()).empty()) << engine.output();
    quitEngineCleanly(engine);
}

TEST(GuiCommands, FixedTimePerMoveAndLevelReplaceEachOther) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    int id = 1;
    EXPECT_EQ(replyTo(engine, "st 2", id++), "Time control: 2 seconds per move.\n");
    EXPECT_EQ(replyTo(engine, "time 30000", id++), "Set time to 300.000000 seconds.\n");
    EXPECT_EQ(replyTo(engine, "otim 30000", id++), "");
    engine.send("new");
    engine.send("usermove e2e4");
    // Every limit is the time per move less a tenth, whatever the clock holds.
    EXPECT_TRUE(engine.waitFor("comptime 300.00  A= 1.800  B= 1.800  C= 1.800")) << engine.output();
    ASSERT_TRUE(waitForMove(engine)) << engine.output();
    replyTo(engine, "force", id++);
    EXPECT_EQ(replyTo(engine, "level 40 5 0", id++),
              "Time control: 40 moves in 5.000000 minutes.\n");
    engine.send("go");
    EXPECT_TRUE(engine.waitFor("comptime 300.00  A= 3.750")) << engine.output();
    engine.send("?");  // the budget is what counts here, not the move
    ASSERT_TRUE(waitForMove(engine)) << engine.output();
    replyTo(engine, "force", id++);
    EXPECT_EQ(replyTo(engine, "st 0", id++), "Time control: no fixed time per move.\n");
    EXPECT_EQ(replyTo(engine, "st x", id++), "Time control: no fixed time per move.\n");
    EXPECT_EQ(replyTo(engine, "st 0.5", id++), "Time control: 0.5 seconds per move.\n");
    quitEngineCleanly(engine);
}

// Analysis entered and left three times, with moves, takebacks and a set-up
// position in between; pings are answered at once while it runs, and exit
// never ends the program inside it.
TEST(GuiCommands, AnalyzeModeEnteredAndLeftThreeTimes) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    int id = 1;
    for (const char* line : {"xboard", "new", "force", "nopost"}) replyTo(engine, line, id++);
    const auto expectAnalysing = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(engine.waitFor("A=1000000000.000")) << engine.output();
        // Thinking lines come even after nopost.
        engine.drain(0.5);
        EXPECT_TRUE(std::regex_search(engine.unread(), thinkingLine)) << engine.unread();
        const std::string status = replyTo(engine, ".", id++);
        EXPECT_TRUE(
            std::regex_search(status, std::regex("(^|\n)stat01: [0-9]+ [0-9]+ [0-9]+ [0-9]+ "
                                                 "[0-9]+( [a-h][1-8][a-h][1-8][qrbn]?)?\n")))
            << status;
    };
    const auto leave = [&]() {
        EXPECT_EQ(replyTo(engine, "exit", id++).find("Received exit"), std::string::npos);
        engine.drain(0.3);
        const size_t quiet = engine.output().size();
        engine.drain(0.5);
        EXPECT_EQ(engine.output().substr(quiet).find("\n"), std::string::npos)
            << "still thinking: " << engine.output().substr(quiet);
    };

    engine.send("analyze");
    expectAnalysing("start position");
    engine.send("usermove e2e4");
    expectAnalysing("after a move");
    engine.send("undo");
    expectAnalysing("after a takeback");
    leave();

    replyTo(engine, "usermove d2d4", id++);
    engine.send("analyze");
    expectAnalysing("second time");
    engine.send("setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    ASSERT_TRUE(engine.waitFor("FEN: 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -")) << engine.output();
    expectAnalysing("after a set-up");
    // The mate in one is found and reported, never played nor claimed.
    EXPECT_NE(replyTo(engine, "hint", id++), "");
    leave();
    EXPECT_EQ(engine.output().find("\nmove "), std::string::npos) << engine.output();

    engine.send("analyze");
    expectAnalysing("third time");
    engine.send("new");
    expectAnalysing("after new");
    leave();
    // Out of analysis the engine still plays: it is in force mode until go.
    replyTo(engine, "st 1", id++);
    engine.send("go");
    EXPECT_TRUE(engine.waitFor("\nmove ")) << engine.output();
    EXPECT_TRUE(errorLines(engine.output()).empty()) << engine.output();
    quitEngineCleanly(engine);
}

// What a GUI sends about the game around an analysis (its force before a
// position, the clocks, the settings, its questions) leaves the analysis
// running: the status updates show its time still going on.
TEST(GuiCommands, SettingsAndQuestionsInsideAnAnalysisKeepItRunning) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    int id = 1;
    replyTo(engine, "force", id++);
    engine.send("analyze");
    ASSERT_TRUE(engine.waitFor("A=1000000000.000")) << engine.output();
    const auto statusTime = [&]() {
        std::smatch m;
        const std::string status = replyTo(engine, ".", id++);
        return std::regex_search(status, m, std::regex("stat01: ([0-9]+) ")) ? std::stoi(m[1]) : -1;
    };
    const char* const lines[] = {"force",     "post",      "nopost",       "hard",   "easy",
                                 "time 6000", "otim 6000", "level 40 5 0", "st 2",   "computer",
                                 "hint",      "bk",        "draw",         "ping 99"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        replyTo(engine, line, id++);
        const int before = statusTime();
        engine.drain(0.2);
        EXPECT_GT(statusTime(), before);
    }
    EXPECT_TRUE(errorLines(engine.output()).empty()) << engine.output();
    quitEngineCleanly(engine);
}

// quit, ? and the end of input stop an analysis at once.
TEST(GuiCommands, AnalysisStopsOnQuitQuestionMarkAndEndOfInput) {
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how == 0 ? "quit" : how == 1 ? "?" : "end of input");
        EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
        startEngineIdle(engine);
        engine.send("analyze");
        ASSERT_TRUE(engine.waitFor("A=1000000000.000")) << engine.output();
        engine.drain(0.3);
        if (how == 0) engine.send("quit");
        if (how == 1) {
            engine.send("?");
            ASSERT_TRUE(engine.waitFor("# Endsearch=3\n", 3)) << engine.output();
            engine.drain(0.3);
            EXPECT_EQ(replyTo(engine, "ping 0", 1), "pong 0\n");
            // Still in analyze mode: the status of the stopped search.
            EXPECT_EQ(replyTo(engine, ".", 2).rfind("stat01: ", 0), 0u);
            engine.send("quit");
        }
        if (how == 2) engine.closeInput();
        ExitStatus st = engine.waitExit(3);
        EXPECT_TRUE(st.exitedWith(0)) << st.describe() << "\n" << engine.output();
        EXPECT_TRUE(engine.waitForAnywhere(CLOSING_LINES)) << engine.output();
    }
}

TEST(GuiCommands, HintAndBookMoves) {
    // A book of three lines: two after 1. e4, one after 1. d4.
    const std::string book =
        "     10d2d4d7d5c2c4\n"
        "     10e2e4c7c5g1f3\n"
        "     10e2e4e7e5g1f3\n";
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book b.txt\nhash 1\n"}, {"b.txt", book}});
    startEngineIdle(engine);
    int id = 1;
    replyTo(engine, "force", id++);
    EXPECT_EQ(replyTo(engine, "bk", id++), " d2d4 1 of 3 lines\n e2e4 2 of 3 lines\n\n");
    replyTo(engine, "usermove e2e4", id++);
    EXPECT_EQ(replyTo(engine, "bk", id++), " c7c5 1 of 2 lines\n e7e5 1 of 2 lines\n\n");
    replyTo(engine, "usermove a7a6", id++);
    EXPECT_EQ(replyTo(engine, "bk", id++), " no book moves\n\n");
    // No search yet: nothing to suggest.
    EXPECT_EQ(replyTo(engine, "hint", id++), "");
    // After the engine's own move the hint is the reply it expects.
    replyTo(engine, "sd 4", id++);
    engine.send("go");
    ASSERT_TRUE(waitForMove(engine)) << engine.output();
    const std::string hint = replyTo(engine, "hint", id++);
    EXPECT_TRUE(std::regex_match(hint, std::regex("Hint: [a-h][1-8][a-h][1-8][qrbn]?\n"))) << hint;
    // After a takeback the position is another one: no hint.
    replyTo(engine, "force", id++);
    replyTo(engine, "undo", id++);
    EXPECT_EQ(replyTo(engine, "hint", id++), "");
    quitEngineCleanly(engine);
}

// A draw offer is taken when the engine's own last score is clearly bad or
// no mate is possible; otherwise it is ignored without a word.
TEST(GuiCommands, DrawOffers) {
    const struct {
        const char* name;
        const char* fen;
        bool play;  // the engine plays a move first
        const char* reply;
    } cases[] = {
        {"a rook down", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", true, "offer draw\n"},
        {"a rook up", "4k3/8/8/8/8/8/R7/4K3 w - - 0 1", true, ""},
        {"a rook up, no move of its own yet", "4k3/8/8/8/8/8/R7/4K3 w - - 0 1", false, ""},
        // The engine would claim this one before it moves.
        {"king and knight against king", "4k3/8/8/8/8/8/N7/4K3 b - - 0 1", false, "offer draw\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
        startEngineIdle(engine);
        int id = 1;
        replyTo(engine, "sd 3", id++);
        replyTo(engine, std::string("setboard ") + c.fen, id++);
        if (c.play) {
            engine.send("go");
            ASSERT_TRUE(waitForMove(engine)) << engine.output();
        }
        EXPECT_EQ(replyTo(engine, "draw", id++), c.reply);
        quitEngineCleanly(engine);
    }
}

// go while the engine ponders ends the ponder search and is then carried
// out: the engine plays the side to move. During its own search go is still
// refused.
TEST(GuiCommands, GoWhilePonderingIsCarriedOutAfterIt) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    for (const char* line : {"new", "hard", "st 1", "usermove e2e4"}) engine.send(line);
    ASSERT_TRUE(waitForMove(engine)) << engine.output();
    // A ponder search now runs on white's time, with ten times the limits.
    ASSERT_TRUE(engine.waitFor("A= 9.000")) << engine.output();
    engine.drain(0.5);
    engine.send("go");
    ASSERT_TRUE(engine.waitFor("\nmove ", 10)) << engine.output();
    EXPECT_EQ(engine.output().find("Error(go)"), std::string::npos) << engine.output();
    quitEngineCleanly(engine);
}

// The end of input right behind a tool command: the run searches every
// record, and only then does the engine quit, once.
TEST(GuiCommands, ToolRunsGoOnToTheirEndAtTheEndOfInput) {
    const struct {
        const char* command;
        const char* last;  // printed once the run has done its last record
        const char* record;
        size_t records;
    } cases[] = {
        {"epdscore s.epd 1", "Done EPD\n", "\nparsed: id=", 2},
        {"upgrade", "finished book upgrade.\n", "\nnext\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EngineProcess engine(EngineFiles{
            {"Skarvel.rc", "book lines.txt\nhash 1\n"},
            {"lines.txt", "e2e4e7e5\nd2d4d7d5\ng1f3g8f6\n"},
            {"s.epd",
             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id \"start\";\n"
             "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5; id "
             "\"ruy\";\n"}});
        startEngineIdle(engine);
        engine.send(c.command);
        engine.closeInput();
        ExitStatus st = engine.waitExit(60);
        EXPECT_TRUE(st.exitedWith(0)) << st.describe();
        const std::string& out = engine.output();
        EXPECT_EQ(countOf(out, c.record), c.records) << out;
        const size_t quit = out.find("Received quit");
        EXPECT_LT(out.find(c.last), quit) << out;
        EXPECT_EQ(out.find("Received quit", quit + 1), std::string::npos) << out;
        EXPECT_TRUE(engine.waitForAnywhere("#closed logstream. bye!\n")) << out;
    }
}

TEST(GuiCommands, QuitDuringASearchThenEndOfInputReportsOnce) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "book off\nhash 1\n"}});
    startEngineIdle(engine);
    for (const char* line : {"new", "time 100000", "usermove e2e4"}) engine.send(line);
    ASSERT_TRUE(engine.waitFor("comptime 1000.00")) << engine.output();
    engine.send("quit");
    engine.closeInput();
    EXPECT_TRUE(engine.waitExit().exitedWith(0));
    const std::string& out = engine.output();
    const size_t first = out.find("Received quit");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("Received quit", first + 1), std::string::npos) << out;
}

}  // namespace
