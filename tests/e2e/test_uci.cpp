// The UCI front end end to end: the handshake and its options, positions and
// moves in long algebraic notation, the kinds of go and their single
// bestmove, the answers to malformed lines, a fixed-depth search that is
// the xboard side's sd search node for node in both builds, several ranked
// lines and the fields of the info lines.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

const EngineFiles RC = {{"Skarvel.rc", "hash 16\nbook off\n"}};

// Starts the engine and switches it to UCI.
void startUci(EngineProcess& engine, const std::string& binary = "") {
    ASSERT_TRUE(engine.start(binary)) << engine.failure();
    ASSERT_TRUE(engine.waitFor(" random numbers\n")) << engine.output();
    engine.send("uci");
    ASSERT_TRUE(engine.waitFor("uciok\n")) << engine.output();
}

// The output lines after the handshake's "uciok".
std::vector<std::string> linesAfterHandshake(const EngineProcess& engine) {
    const std::string& out = engine.output();
    const size_t start = out.find("uciok\n");
    std::vector<std::string> lines;
    if (start == std::string::npos) return lines;
    size_t at = start + 6;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Nodes of the last line of each iteration, from UCI info lines or from
// xboard thinking lines.
std::vector<std::string> nodesPerIteration(const std::string& out, bool uci) {
    const std::regex info("info depth (\\d+) score \\S+ -?\\d+ nodes (\\d+) ");
    const std::regex thinking("\\n ?(\\d+) +-?\\d+ +\\d+ +(\\d+) ");
    std::vector<std::string> nodes;
    int lastDepth = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), uci ? info : thinking), end; it != end;
         ++it) {
        const int depth = std::stoi((*it)[1]);
        if (depth != lastDepth) nodes.push_back("");
        lastDepth = depth;
        nodes.back() = std::to_string(depth) + ":" + (*it)[2].str();
    }
    return nodes;
}

const char* const MIDDLE_GAME = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -";

std::vector<std::string> uciDepthSearch(const std::string& binary) {
    EngineProcess engine(RC);
    startUci(engine, binary);
    engine.send(std::string("position fen ") + MIDDLE_GAME + " 0 1");
    engine.send("go depth 6");
    EXPECT_TRUE(engine.waitFor("bestmove ", 60)) << engine.output();
    quitEngineCleanly(engine);
    return nodesPerIteration(engine.output(), true);
}

std::vector<std::string> xboardDepthSearch(const std::string& binary) {
    EngineProcess engine(RC);
    EXPECT_TRUE(engine.start(binary)) << engine.failure();
    engine.send("force");
    engine.send("sd 6");
    engine.send(std::string("setboard ") + MIDDLE_GAME);
    engine.send("go");
    EXPECT_TRUE(engine.waitFor("\nmove ", 60)) << engine.output();
    quitEngineCleanly(engine);
    return nodesPerIteration(engine.output(), false);
}

}  // namespace

TEST(Uci, HandshakeNamesTheEngineAndTheOptionsWithTheConfigurationsDefaults) {
    EngineProcess engine(RC);
    startUci(engine);
    const std::string out = engine.output();
    const size_t id = out.find("id name Skarvel 2.32b ZK\nid author ");
    ASSERT_NE(id, std::string::npos) << out;
    for (const char* option :
         {"option name Hash type spin default 16 min 1 max 2147\n",
          "option name Clear Hash type button\n", "option name Ponder type check default false\n",
          "option name OwnBook type check default false\n",
          "option name BookFile type string default off\n",
          "option name Move Overhead type spin default 0 min 0 max 5000\n",
          "option name MultiPV type spin default 1 min 1 max 64\n"})
        EXPECT_NE(out.find(option, id), std::string::npos) << option << out;
    engine.send("isready");
    EXPECT_TRUE(engine.waitFor("readyok\n")) << engine.output();
    quitEngineCleanly(engine);
}

TEST(Uci, BeforeTheSwitchUciWordsAreUnknownToTheXboardSide) {
    EngineProcess engine(RC);
    startEngineIdle(engine);
    engine.send("isready");
    EXPECT_TRUE(engine.waitFor("Error (unknown command): isready\n")) << engine.output();
    quitEngineCleanly(engine);
}

// A GUI may switch in the middle of an xboard analysis: it ends, and from the
// handshake on only what the protocol asks for is answered.
TEST(Uci, TheSwitchDuringAnXboardAnalysisEndsIt) {
    EngineProcess engine(RC);
    startEngineIdle(engine);
    for (const char* line : {"xboard", "protover 2", "post", "analyze"}) engine.send(line);
    ASSERT_TRUE(engine.waitFor("\n 3 ", 30)) << engine.output();
    engine.send("uci");
    ASSERT_TRUE(engine.waitFor("uciok\n")) << engine.output();
    engine.send("ucinewgame");
    engine.send("position startpos moves e2e4");
    engine.drain(1.0);
    engine.send("isready");
    ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.output();
    EXPECT_EQ(linesAfterHandshake(engine), std::vector<std::string>{"readyok"}) << engine.output();
    engine.send("go depth 2");
    EXPECT_TRUE(engine.waitFor("bestmove ")) << engine.output();
    quitEngineCleanly(engine);
}

// Positions and the move the search must give: castling is the king's move,
// promotions carry a lower-case letter, the moves after "moves" are played,
// and an illegal one leaves the position before it.
TEST(Uci, PositionsAndMovesInLongAlgebraicNotation) {
    struct Case {
        std::vector<std::string> send;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {{"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "go depth 2 searchmoves e1g1"},
         "bestmove e1g1"},
        {{"position fen r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "go depth 2 searchmoves e8c8"},
         "bestmove e8c8"},
        {{"position fen 7k/P7/8/8/8/8/8/K7 w - - 0 1", "go depth 2 searchmoves a7a8n"},
         "bestmove a7a8n"},
        {{"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", "go depth 1 searchmoves b5a4"},
         "bestmove b5a4"},
        {{"position startpos moves e2e4 e7e6 e1e3", "go depth 1 searchmoves d2d4"},
         "bestmove d2d4"},
        {{"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 3"}, "score mate 1 "},
        {{"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 3"}, "bestmove a1a8"},
        // The side to move is mated whatever it plays: the distance counts
        // the opponent's move, with a minus sign.
        {{"position fen 7k/p7/6K1/8/8/8/8/1R6 b - - 0 1", "go depth 3"}, "score mate -1 "},
        // Checkmated: no move to give.
        {{"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 2"}, "bestmove 0000"},
        // Bare kings: the interface is the referee, the engine still moves.
        {{"position fen 8/8/8/8/8/8/8/K6k w - - 0 1", "go depth 2"}, "bestmove a1"},
    };
    for (const Case& c : cases) {
        EngineProcess engine(RC);
        startUci(engine);
        for (const std::string& line : c.send) engine.send(line);
        EXPECT_TRUE(engine.waitFor(c.expect, 20)) << c.send[0] << "\n" << engine.output();
        quitEngineCleanly(engine);
    }
}

TEST(Uci, APositionLineLongerThanAnInputSlotIsReadWhole) {
    EngineProcess engine(RC);
    startUci(engine);
    // Thirty rounds of knight moves back to the start: 600 characters of moves.
    std::string line = "position startpos moves";
    for (int i = 0; i < 30; ++i) line += " g1f3 g8f6 f3g1 f6g8";
    engine.send(line + " e2e4");
    engine.send("go depth 1 searchmoves e7e5");
    EXPECT_TRUE(engine.waitFor("bestmove e7e5")) << engine.output();
    // Lines that fill one or two slots exactly, or one character more: the
    // line after each is a line of its own.
    for (size_t length : {511, 512, 1022, 1023}) {
        std::string padded = "position startpos moves e2e4";
        padded.resize(length, ' ');
        engine.send(padded);
        engine.send("go depth 1 searchmoves e7e5");
        EXPECT_TRUE(engine.waitFor("bestmove e7e5")) << length << "\n" << engine.unread();
    }
    quitEngineCleanly(engine);
}

// Every malformed line gets an info string, and the engine goes on.
TEST(Uci, MalformedLinesAreAnsweredWithAnInfoString) {
    struct Case {
        std::string send;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"flip", "info string unknown command 'flip'"},
        // Unknown words before a command are passed over and the command is
        // carried out.
        {"joho register later", "info string Skarvel needs no registration"},
        {"xx yy setoption name OwnBook value maybe",
         "info string option OwnBook takes true or false, not 'maybe'"},
        {"position", "info string position needs startpos or fen"},
        {"position fen 8/8/8 w - - 0 1", "info string illegal position ("},
        {"position fen 8/8/8/8/8/8/8/K6k w - - zero 1", "info string illegal FEN (a move counter"},
        {"position fen 8/8/8/8/8/8/8/K5kk w - - 0 1", "info string illegal position ("},
        {"position startpos moves e2e5", "info string illegal move 'e2e5'"},
        {"go wtime soon depth 1", "info string go: wtime needs a number, not 'soon'"},
        {"go depth 1 searchmoves e2e5", "info string searchmoves: 'e2e5' is no legal move"},
        {"ponderhit", "info string ponderhit without a ponder search"},
        {"setoption name Hash value 0", "info string Hash must be 1 to 2147 MB"},
        {"setoption name Hash value lots", "info string Hash must be 1 to 2147 MB"},
        {"setoption name Colour value blue", "info string unknown option 'Colour'"},
        {"setoption name OwnBook value maybe", "info string option OwnBook takes true or false"},
        {"setoption name Hash", "info string option 'Hash' needs a value"},
        {"setoption", "info string setoption needs"},
        {"debug loud", "info string debug takes on or off"},
        {"register later", "info string Skarvel needs no registration"},
    };
    EngineProcess engine(RC);
    startUci(engine);
    for (const Case& c : cases) {
        engine.send(c.send);
        EXPECT_TRUE(engine.waitFor(c.expect)) << c.send << "\n" << engine.unread();
        engine.send("isready");
        EXPECT_TRUE(engine.waitFor("readyok\n")) << c.send << "\n" << engine.unread();
    }
    // A stop with nothing to stop and a blank line are ignored; "off", the
    // book file the handshake shows for a configuration without a book, is
    // taken back without a word.
    const size_t mark = engine.output().size();
    engine.send("stop");
    engine.send("");
    engine.send("setoption name BookFile value off");
    engine.send("isready");
    ASSERT_TRUE(engine.waitFor("readyok\n"));
    EXPECT_EQ(engine.output().substr(mark), "readyok\n");
    quitEngineCleanly(engine);
}

// go infinite and go ponder answer only after stop or ponderhit, even when
// the search has ended by itself; each go gets exactly one bestmove.
TEST(Uci, AnalysisAndPonderingAnswerOnlyWhenTold) {
    EngineProcess engine(RC);
    startUci(engine);
    // A mate in one ends the deepening at once.
    engine.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    engine.send("go infinite");
    ASSERT_TRUE(engine.waitFor("score mate 1 ")) << engine.output();
    engine.drain(1.0);
    EXPECT_EQ(countOf(engine.output(), "bestmove"), 0u) << engine.output();
    engine.send("stop");
    ASSERT_TRUE(engine.waitFor("bestmove a1a8\n")) << engine.output();

    engine.send("go ponder wtime 1000 btime 1000");
    ASSERT_TRUE(engine.waitFor("score mate 1 ")) << engine.output();
    engine.drain(1.0);
    EXPECT_EQ(countOf(engine.output(), "bestmove"), 1u) << engine.output();
    engine.send("ponderhit");
    ASSERT_TRUE(engine.waitFor("bestmove a1a8\n")) << engine.output();

    // A long analysis: isready is answered while it runs, a second go is
    // refused, and stop ends it with one bestmove.
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_TRUE(engine.waitFor("info depth 4 ", 30)) << engine.output();
    engine.send("isready");
    ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.output();
    engine.send("go depth 2");
    ASSERT_TRUE(engine.waitFor("info string go while searching; ignored\n")) << engine.output();
    engine.send("stop");
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.output();
    engine.send("stop");
    engine.send("isready");
    ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.output();
    EXPECT_EQ(countOf(engine.output(), "bestmove"), 3u) << engine.output();
    quitEngineCleanly(engine);
}

// A new position during an analysis ends it; the position and the go behind
// it follow in order, and the stop after that go is its own.
TEST(Uci, APositionDuringAnAnalysisEndsItAndIsCarriedOutAfterIt) {
    EngineProcess engine(RC);
    startUci(engine);
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_TRUE(engine.waitFor("info depth 3 ", 30)) << engine.output();
    engine.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    engine.send("go infinite");
    engine.send("stop");
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.output();
    ASSERT_TRUE(engine.waitFor("bestmove a1a8\n")) << engine.output();
    engine.send("isready");
    ASSERT_TRUE(engine.waitFor("readyok\n")) << engine.output();
    EXPECT_EQ(countOf(engine.output(), "bestmove"), 2u) << engine.output();
    quitEngineCleanly(engine);
}

// A session of every kind of go and option: standard output carries nothing
// but protocol lines, and there is one bestmove per go.
TEST(Uci, StandardOutputCarriesOnlyTheProtocol) {
    EngineProcess engine(EngineFiles{{"Skarvel.rc", "hash 16\nbook book.txt\nresign 1\n"},
                                     {"book.txt", "      0e2e4e7e5\n"}});
    startUci(engine);
    const std::vector<SessionStep> steps = {
        {"setoption name Hash value 8", ""},
        {"setoption name Clear Hash", ""},
        {"setoption name Ponder value true", ""},
        {"ucinewgame", ""},
        {"isready", "readyok\n"},
        {"position startpos", ""},
        {"go wtime 2000 btime 2000 winc 100 binc 100",
         "info string book move e2e4\nbestmove e2e4\n"},
        {"position startpos moves e2e4 e7e5", ""},
        {"go wtime 3000 btime 3000 movestogo 5", "bestmove "},
        {"go movetime 300", "bestmove "},
        {"go nodes 3000", "bestmove "},
        {"setoption name OwnBook value false", ""},
        {"position startpos", ""},
        {"go depth 3", "bestmove "},
        {"go wtime 0 btime 0", "bestmove "},
        {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", ""},
        {"go wtime 1000 btime 1000", "bestmove 0000\n"},
        {"isready", "readyok\n"},
    };
    const std::string err = runSession(engine, steps, 30);
    ASSERT_EQ(err, "");
    quitEngineCleanly(engine);
    const std::regex protocol(
        "^(id|option|uciok|readyok|bestmove [a-h1-8qrbn0]{4,5}( ponder [a-h1-8qrbn]{4,5})?|"
        "info (depth|string) .*)$");
    for (const std::string& line : linesAfterHandshake(engine))
        EXPECT_TRUE(std::regex_match(line, protocol)) << "'" << line << "'";
    EXPECT_EQ(countOf(engine.output(), "bestmove"), 7u) << engine.output();
}

// The book answers a move to play; an analysis of a book position searches it.
TEST(Uci, AnAnalysisSearchesABookPosition) {
    EngineProcess engine(
        EngineFiles{{"Skarvel.rc", "hash 16\nbook book.txt\n"}, {"book.txt", "      0e2e4e7e5\n"}});
    startUci(engine);
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_TRUE(engine.waitFor("info depth 3 ", 30)) << engine.output();
    engine.send("stop");
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.output();
    engine.send("go depth 3");
    ASSERT_TRUE(engine.waitFor("info string book move e2e4\nbestmove e2e4\n")) << engine.output();
    EXPECT_EQ(countOf(engine.output(), "book move"), 1u) << engine.output();
    quitEngineCleanly(engine);
}

TEST(Uci, DebugShowsTheEnginesOtherTextsAsInfoStrings) {
    EngineProcess engine(RC);
    startUci(engine);
    engine.send("debug on");
    engine.send("position startpos");
    engine.send("go depth 2");
    EXPECT_TRUE(engine.waitFor("info string Best move 1 is: ")) << engine.output();
    EXPECT_TRUE(engine.waitFor("bestmove ")) << engine.output();
    quitEngineCleanly(engine);
}

TEST(Uci, AHashSizeThatCannotBeHadKeepsTheTable) {
    EngineProcess engine(RC);
    engine.limitAddressSpace(size_t(1) << 30);
    ASSERT_TRUE(engine.start()) << engine.failure();
    if (!engine.waitFor(" random numbers\n")) {
        // A sanitizer build needs more address space than the cap leaves it.
        engine.waitExit();
        if (engine.errors().find("Sanitizer") != std::string::npos)
            GTEST_SKIP() << "the engine is a sanitizer build";
        FAIL() << engine.output();
    }
    engine.send("uci");
    ASSERT_TRUE(engine.waitFor("uciok\n")) << engine.output();
    engine.send("setoption name Hash value 8");
    engine.send("setoption name Hash value 2000");
    EXPECT_TRUE(
        engine.waitFor("info string a table of 2000 MB cannot be had; the table stays at 8 MB"))
        << engine.output();
    engine.send("position startpos");
    engine.send("go depth 4");
    EXPECT_TRUE(engine.waitFor("bestmove ", 30)) << engine.output();
    quitEngineCleanly(engine);
}

TEST(Uci, GoDepthSearchesNodeForNodeAsSdInBothBuilds) {
    const char* own = std::getenv("SKARVEL_ENGINE");
    ASSERT_NE(own, nullptr);
    const std::vector<std::string> uci = uciDepthSearch(own);
    ASSERT_EQ(uci.size(), 6u);
    EXPECT_EQ(uci, xboardDepthSearch(own));

    std::string other = own;
    const size_t slash = other.rfind('/');
    const std::string name = other.substr(slash + 1);
    other = other.substr(0, slash + 1) + (name == "skarvel" ? "skarvel32" : "skarvel");
    if (!std::ifstream(other).good()) GTEST_SKIP() << "no other build at " << other;
    EXPECT_EQ(uci, uciDepthSearch(other));
}

// A go answers from the search and leaves the game as the position line set
// it: no game move is announced, on standard output or in the log, and the
// same position searched again gives the same answer.
TEST(Uci, AGoPlaysNoGameMove) {
    EngineProcess engine(RC);
    startUci(engine);
    engine.send("position startpos moves e2e4");
    engine.send("go depth 4");
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.output();
    engine.send("go depth 4");
    ASSERT_TRUE(engine.waitFor("bestmove ")) << engine.output();
    quitEngineCleanly(engine);
    // The move alone: the second search starts from a full table, whose
    // line may be too short for a ponder move.
    std::vector<std::string> answers;
    for (const std::string& line : linesAfterHandshake(engine))
        if (line.rfind("bestmove ", 0) == 0) answers.push_back(line.substr(0, line.find(' ', 9)));
    ASSERT_EQ(answers.size(), 2u) << engine.output();
    EXPECT_EQ(answers[0], answers[1]);

    std::string log;
    for (const std::string& name : engine.listFiles()) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0) {
            ASSERT_TRUE(engine.readFile(name, &log));
        }
    }
    ASSERT_NE(log.find("bestmove "), std::string::npos) << log;
    const std::regex gameMove("(^|\\n)move ");
    EXPECT_FALSE(std::regex_search(engine.output(), gameMove)) << engine.output();
    EXPECT_FALSE(std::regex_search(log, gameMove)) << log;
}

// A node limit stops the search inside an iteration: the last info line
// the interface sees before bestmove is still that of the move answered.
TEST(Uci, TheLastInfoLineOfANodeLimitedGoShowsTheMoveAnswered) {
    EngineProcess engine(RC);
    startUci(engine);
    const std::regex answer("info depth \\d+ [^\\n]* pv (\\S+)[^\\n]*\\nbestmove (\\S+)");
    for (const char* nodes : {"3000", "20000", "70000"}) {
        SCOPED_TRACE(nodes);
        engine.send("ucinewgame");
        engine.send("position startpos");
        engine.send(std::string("go nodes ") + nodes);
        ASSERT_TRUE(engine.waitFor("bestmove ", 30)) << engine.output();
        ASSERT_TRUE(engine.waitFor("\n")) << engine.output();
        const std::string out = engine.output();
        std::string pv, best;
        for (std::sregex_iterator it(out.begin(), out.end(), answer), end; it != end; ++it) {
            pv = (*it)[1];
            best = (*it)[2];
        }
        EXPECT_NE(best, "") << out;
        EXPECT_EQ(pv, best) << out;
    }
    quitEngineCleanly(engine);
}

// The budget takes the clock and the increment in milliseconds, less the
// Move Overhead; a bad value of the option keeps the one before. With debug
// on, the budget line the engine logs reaches the interface.
TEST(Uci, ClocksAndIncrementsCountInMillisecondsLessTheOverhead) {
    EngineProcess engine(RC);
    startUci(engine);
    const std::vector<SessionStep> steps = {
        {"setoption name Move Overhead value 50", ""},
        {"setoption name Move Overhead value -1",
         "info string Move Overhead must be 0 to 5000, not '-1'; it stays 50\n"},
        {"setoption name Move Overhead value 5001",
         "info string Move Overhead must be 0 to 5000, not '5001'; it stays 50\n"},
        {"setoption name Move Overhead value soon",
         "info string Move Overhead must be 0 to 5000, not 'soon'; it stays 50\n"},
        {"debug on", ""},
        {"position startpos moves e2e4", ""},
        // 0.95 s and 0.9 s a move: a share of 0.95 / 35 + 0.9 s, where a
        // whole-second increment gave none.
        {"go wtime 1000 btime 1000 winc 900 binc 900",
         "info string comptime  0.95  A= 0.464  B= 0.665  C= 0.665 "},
        {"", "bestmove "},
        {"go wtime 10000 btime 12000 winc 0 binc 100",
         "info string comptime 11.95  A= 0.221  B= 0.397  C= 1.766 "},
        {"", "bestmove "},
        {"setoption name Move Overhead value 0", ""},
        {"go wtime 10000 btime 1000 winc 0 binc 0",
         "info string comptime  1.00  A= 0.014  B= 0.026  C= 0.114 "},
        {"", "bestmove "},
    };
    EXPECT_EQ(runSession(engine, steps, 30), "");
    quitEngineCleanly(engine);
}

// The FEN's half-move clock counts towards the fifty-move rule, which the
// search sees coming: with a rook up and no capture or pawn move left within
// the rule's hundred plies the position is a draw; a capture that starts the
// count again keeps the win. Each case is a new game: the table keeps no
// clock, and the scores of one case's positions would answer the next's.
TEST(Uci, TheHalfMoveClockCountsTowardsTheFiftyMoveRule) {
    EngineProcess engine(RC);
    startUci(engine);
    const struct {
        const char* fen;
        bool drawn;
        const char* best;  // "" when any move will do
    } cases[] = {
        {"7k/8/8/8/8/8/1R6/K7 w - - 0 80", false, ""},
        {"7k/8/8/8/8/8/1R6/K7 w - - 97 80", true, ""},
        {"7k/8/8/8/8/8/1R6/K7 w - - 99 80", true, ""},
        {"7k/8/8/8/8/8/1R6/K7 w - - 5000 80", true, ""},
        {"7k/8/8/8/8/8/1R5n/K7 w - - 99 80", false, "b2h2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        engine.send("ucinewgame");
        engine.send(std::string("position fen ") + c.fen);
        const size_t from = engine.cursor();
        engine.send("go depth 5");
        ASSERT_TRUE(engine.waitFor("bestmove ", 30)) << engine.unread();
        ASSERT_TRUE(engine.waitFor("\n")) << engine.unread();
        const std::string out = engine.output().substr(from);
        const size_t last = out.rfind("info depth 5 score cp ");
        ASSERT_NE(last, std::string::npos) << out;
        const int score = std::stoi(out.substr(last + 22));
        if (c.drawn) {
            EXPECT_EQ(score, 0) << out;
        } else {
            EXPECT_GT(score, 300) << out;
        }
        if (c.best[0]) {
            EXPECT_NE(out.find(std::string("bestmove ") + c.best), std::string::npos) << out;
        }
    }
    quitEngineCleanly(engine);
}

// go mate N searches until it finds a mate in N moves or fewer, or another
// limit ends it.
TEST(Uci, GoMateEndsWithTheMateOrAnotherLimit) {
    EngineProcess engine(RC);
    startUci(engine);
    const std::vector<SessionStep> steps = {
        // Mate in two: 1. Ra6 bxa6 2. b7#.
        {"position fen kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", ""},
        {"go mate 2", " score mate 2 "},
        {"", "bestmove a1a6"},
        {"go mate 5", " score mate 2 "},
        {"", "bestmove a1a6"},
        // No mate to find: the node limit ends the search.
        {"position startpos", ""},
        {"go mate 3 nodes 20000", "bestmove "},
        {"go mate x depth 2", "info string go: mate needs a number, not 'x'; ignored"},
        {"", "bestmove "},
    };
    EXPECT_EQ(runSession(engine, steps, 30), "");
    EXPECT_EQ(engine.output().find("not supported"), std::string::npos) << engine.output();
    quitEngineCleanly(engine);
}

namespace {

// The info lines of one iteration's ranked lines: multipv rank, then the
// line's first move, in the order they came.
struct RankedLine {
    int depth;
    int rank;
    std::string first;
};
std::vector<RankedLine> rankedLines(const std::string& out) {
    const std::regex info("info depth (\\d+) multipv (\\d+) score [^\\n]* pv (\\S+)");
    std::vector<RankedLine> lines;
    for (std::sregex_iterator it(out.begin(), out.end(), info), end; it != end; ++it)
        lines.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), (*it)[3].str()});
    return lines;
}

}  // namespace

// With MultiPV N every iteration ends with N lines ranked 1 to N, each of
// its own first move, or one for each move when the position has fewer; the
// answer is the first line's move. Back at 1 the search is the single-line
// one again, node for node the xboard side's sd search.
TEST(Uci, MultiPvRanksTheBestLinesOfEachIteration) {
    const char* own = std::getenv("SKARVEL_ENGINE");
    ASSERT_NE(own, nullptr);
    struct Case {
        const char* fen;
        int lines;  // MultiPV
        int depth;
        size_t expected;  // lines per iteration
    } cases[] = {
        {MIDDLE_GAME, 3, 5, 3},
        {"7k/8/8/8/8/8/8/K6R b - -", 8, 4, 2},  // in check: Kg8 and Kg7 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        EngineProcess engine(RC);
        startUci(engine);
        engine.send("setoption name MultiPV value " + std::to_string(c.lines));
        engine.send(std::string("position fen ") + c.fen + " 0 1");
        engine.send("go depth " + std::to_string(c.depth));
        ASSERT_TRUE(engine.waitFor("bestmove ", 60)) << engine.output();
        const std::string out = engine.output();
        const std::vector<RankedLine> lines = rankedLines(out);
        ASSERT_EQ(lines.size(), c.expected * size_t(c.depth)) << out;
        for (size_t i = 0; i < lines.size(); ++i) {
            const RankedLine& line = lines[i];
            const size_t iteration = i / c.expected, rank = i % c.expected;
            EXPECT_EQ(line.depth, int(iteration) + 1) << out;
            EXPECT_EQ(line.rank, int(rank) + 1) << out;
            for (size_t above = i - rank; above < i; ++above)
                EXPECT_NE(lines[above].first, line.first) << out;
        }
        const std::regex answer("\\nbestmove (\\S+)");
        std::smatch best;
        ASSERT_TRUE(std::regex_search(out, best, answer)) << out;
        EXPECT_EQ(best[1].str(), lines[lines.size() - c.expected].first) << out;
        EXPECT_EQ(countOf(out, "info depth "), lines.size()) << out;

        if (c.fen == MIDDLE_GAME) {
            engine.send("setoption name MultiPV value 1");
            engine.send("ucinewgame");
            engine.send(std::string("position fen ") + MIDDLE_GAME + " 0 1");
            engine.send("go depth 6");
            ASSERT_TRUE(engine.waitFor("bestmove ", 60)) << engine.output();
            const std::string single = engine.output().substr(out.size());
            EXPECT_EQ(countOf(single, "multipv"), 0u) << single;
            EXPECT_EQ(nodesPerIteration(single, true), xboardDepthSearch(own));
        }
        quitEngineCleanly(engine);
    }
}

// A MultiPV out of range or not a number is refused with its reason, and
// the lines stay as many as before.
TEST(Uci, ABadMultiPvKeepsTheOldValue) {
    EngineProcess engine(RC);
    startUci(engine);
    std::vector<SessionStep> steps = {{"setoption name MultiPV value 2", ""}};
    for (const char* bad : {"0", "-1", "999", "three", "2.5"})
        steps.push_back(
            {std::string("setoption name MultiPV value ") + bad,
             std::string("info string MultiPV must be 1 to 64, not '") + bad + "'; it stays 2\n"});
    steps.push_back({"position startpos", ""});
    steps.push_back({"go depth 2", "bestmove "});
    EXPECT_EQ(runSession(engine, steps, 30), "");
    const std::string out = engine.output();
    EXPECT_EQ(countOf(out, " multipv 2 "), 2u) << out;
    EXPECT_EQ(countOf(out, " multipv 3 "), 0u) << out;
    quitEngineCleanly(engine);
}

// Every line tells how deep the iteration reached, quiescence included; once
// the search has run a second, the root names each move as it starts it, by
// its place in the iteration's order.
TEST(Uci, InfoLinesCarrySeldepthAndTheRootsMovesAfterTheFirstSecond) {
    EngineProcess engine(RC);
    startUci(engine);
    engine.send("position startpos");
    engine.send("go infinite");
    ASSERT_TRUE(engine.waitFor("info currmove ", 60)) << engine.output();
    engine.send("stop");
    ASSERT_TRUE(engine.waitFor("bestmove ", 30)) << engine.output();
    quitEngineCleanly(engine);
    const std::string out = engine.output();

    const std::regex line(
        "info depth \\d+ score \\S+ -?\\d+ nodes \\d+ nps \\d+ time (\\d+) "
        "seldepth (\\d+) hashfull \\d+ pv ");
    const size_t firstCurrmove = out.find("info currmove ");
    int searchLines = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
        ++searchLines;
        EXPECT_GE(std::stoi((*it)[2]), 1) << out;
        if (size_t(it->position()) > firstCurrmove) {
            EXPECT_GE(std::stoi((*it)[1]), 1000) << out;
        }
    }
    EXPECT_EQ(searchLines, int(countOf(out, "info depth "))) << out;

    const std::regex currmove("info currmove ([a-h][1-8][a-h][1-8]) currmovenumber (\\d+)\\n");
    int announced = 0;
    for (std::sregex_iterator it(out.begin(), out.end(), currmove), end; it != end; ++it) {
        ++announced;
        const int number = std::stoi((*it)[2]);
        EXPECT_TRUE(number >= 1 && number <= 20) << out;
    }
    EXPECT_EQ(announced, int(countOf(out, "info currmove "))) << out;
}
