// The search: mate, stalemate and repetition scores at a node, quiescence, the
// aspiration re-searches, the depth limits of the driver, playing, pondering
// and analysing, and the guards that keep deep lines inside their storage.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "search/search_internal.h"
#include "search_fixture.h"

namespace {

class Search : public SearchTest {
   protected:
    // Sets up pos as the game position and the root of a search.
    void setRoot(const Position& pos) {
        mainBoard = pos;
        Move list[MOVE_LIST_SIZE];
        const int n = genLegalMoves(pos, list);
        for (int i = 0; i <= n; ++i) rootMoves[i] = list[i];
        bestRoot = 0;
    }
    // A search below the root: rootDepth 40 and a node two plies down. The
    // history's keys are counted as the root would have counted them.
    static int nodeScore(const Position& start, int alpha, int beta, PvLine* out = nullptr) {
        Position pos = start;
        PvLine line{};
        rootDepth = 40;
        countHistoryKeys(pos);
        const int score = alphaBeta(pos, 20, alpha, beta, 0, line);
        if (out) *out = line;
        return score;
    }
};

constexpr const char* STALEMATE = "k7/8/1Q6/8/8/8/8/7K b - -";
constexpr const char* MATED = "k7/1Q6/1K6/8/8/8/8/8 b - -";
constexpr const char* QUEEN_UP = "4k3/8/8/8/8/8/8/3QK3 w - -";

bool hasLine(const std::string& out, const std::string& start) {
    return out.rfind(start, 0) == 0 || out.find("\n" + start) != std::string::npos;
}

}  // namespace

TEST_F(Search, NodesWithoutMovesAndRepetitions) {
    EXPECT_EQ(nodeScore(fromFen(STALEMATE), -50, 50), 0);
    EXPECT_EQ(nodeScore(fromFen(STALEMATE), 20, 50), 20);
    // Mated two plies below a root of depth 4: 20 - 32000.
    EXPECT_EQ(nodeScore(fromFen(MATED), -INFINITE_SCORE, INFINITE_SCORE), -31980);

    // A position seen once before in the game is a draw below the root...
    Position pos = fromFen(QUEEN_UP);
    pos.gamePly = 5;
    moveHistory[1].key = pos.hashkey;
    PvLine line{};
    line.count = 3;
    EXPECT_EQ(nodeScore(pos, -INFINITE_SCORE, INFINITE_SCORE, &line), 0);
    EXPECT_EQ(line.count, 0);
    // ...but the root itself is searched.
    setRoot(pos);
    rootDepth = 20;
    Position root = pos;
    int rootScore = 0;
    printed([&] { rootScore = alphaBeta(root, 20, -INFINITE_SCORE, INFINITE_SCORE, 0, line); });
    EXPECT_GT(rootScore, 500);
}

TEST_F(Search, QuiescenceStandsPatAndSearchesOnlySoundCaptures) {
    // Standing pat at or above beta: nothing is generated.
    Position pos = fromFen(QUEEN_UP);
    const uint64_t generated = mgnodes;
    EXPECT_EQ(quiesce(pos, 0, -1000, 100), 100);
    EXPECT_EQ(mgnodes, generated);

    // No captures: the static score, even for a mated side.
    pos = fromFen(MATED);
    EXPECT_EQ(quiesce(pos, 0, -30000, 30000), evaluate(pos, 0));

    struct Case {
        const char* fen;
        uint64_t nodes;
        const char* what;
    } cases[] = {
        {"4k3/8/4p3/3p4/8/8/8/3QK3 w - -", 0, "queen takes a defended pawn: not searched"},
        {"4k3/8/4p3/3b4/8/4N3/8/4K3 w - -", 2, "knight takes bishop, pawn takes knight"},
    };
    for (const Case& c : cases) {
        pos = fromFen(c.fen);
        nodes = 0;
        quiesce(pos, 0, -30000, 30000);
        EXPECT_EQ(nodes, c.nodes) << c.what;
    }
}

TEST_F(Search, AnalyseFindsAMateInOneWithTheMateScore) {
    setRoot(fromFen("6k1/5ppp/8/8/8/8/8/R6K w - -"));
    comptime = 10;
    int score = 0;
    const std::string out = printed([&] { score = think(2); });
    // The mate shows at the second iteration: the mated side scores 20 - 10 - 32000.
    EXPECT_EQ(score, 31990) << out;
    EXPECT_EQ(rootDepth, 20);
    char text[6];
    moveToText(text, rootMoves[bestRoot]);
    EXPECT_STREQ(text, "a1a8");
    EXPECT_EQ(out.find("move "), std::string::npos) << "analysing plays nothing";
    EXPECT_EQ(rootReport.depth, 2);
    ASSERT_GE(rootReport.line.count, 1);
    EXPECT_EQ(rootReport.line.moves[0], rootMoves[bestRoot]);
}

TEST_F(Search, FixedDepthLimitsTheIterations) {
    setRoot(fromFen(START_FEN));
    fixedDepth = 5;
    const std::string out = printed([] { think(2); });
    EXPECT_EQ(rootDepth, 50);
    EXPECT_TRUE(hasLine(out, " 5 ")) << out;
    EXPECT_FALSE(hasLine(out, " 6 ")) << out;
    // The first iteration has the full window and never re-searches.
    const size_t firstReSearch = out.find("fail-");
    if (firstReSearch != std::string::npos) {
        EXPECT_GT(firstReSearch, out.find("\n 2 "));
    }
    EXPECT_DOUBLE_EQ(effectiveBranching, std::pow(double(nodes), 1.0 / 5));
}

TEST_F(Search, PlaysASingleLegalMoveAfterOneIteration) {
    struct Case {
        const char* fen;
        const char* move;
        int sign;  // the game history keeps White's point of view
    } cases[] = {
        {"k7/8/8/8/8/8/1q6/K7 w - -", "a1b2", 1},
        {"k7/1Q6/8/8/8/8/8/K7 b - -", "a8b7", -1},
    };
    for (const Case& c : cases) {
        setRoot(fromFen(c.fen));
        mainBoard.gamePly = 10;
        lastIrreversible = 10;
        forceMode = 0;
        computerColor = mainBoard.onMove;
        comptime = 100;
        int score = 0;
        const std::string out = printed([&] { score = think(0); });
        EXPECT_EQ(rootDepth, 10) << out;
        EXPECT_NE(out.find(std::string("move ") + c.move + "\n"), std::string::npos) << out;
        EXPECT_EQ(mainBoard.gamePly, 11);
        EXPECT_EQ(moveHistory[10].score, c.sign * score);
        EXPECT_EQ(lastIrreversible, 11) << "a capture";
        EXPECT_LT(comptime, 100.0 + 1e-9);
        EXPECT_EQ(inSearch, 0);
        EXPECT_EQ(endSearch, 0);
    }
}

TEST_F(Search, AGameThatIsOverIsNotSearched) {
    setRoot(fromFen(MATED));
    forceMode = 0;
    const std::string out = printed([] { EXPECT_EQ(think(0), 0); });
    EXPECT_NE(out.find("1-0 {white wins}\nEntering forcemode.\n"), std::string::npos) << out;
    EXPECT_EQ(forceMode, 1);
}

TEST_F(Search, AGameWithoutRoomForAnotherMoveIsNotPlayedOn) {
    setRoot(fromFen(START_FEN));
    forceMode = 0;
    computerColor = 0;
    mainBoard.gamePly = MAX_GAME_PLY;
    lastIrreversible = MAX_GAME_PLY - 1;
    const std::string out = printed([] { think(0); });
    EXPECT_NE(
        out.find("Error: game too long, no more than 1000 plies are kept\nEntering forcemode.\n"),
        std::string::npos)
        << out;
    EXPECT_EQ(forceMode, 1);
    EXPECT_EQ(mainBoard.gamePly, MAX_GAME_PLY);
}

TEST_F(Search, AspirationFailLowAndFailHigh) {
    const Position pos = fromFen("3qk3/8/8/8/8/8/8/4K3 w - -");
    setRoot(pos);
    inSearch = 2;
    rootDepth = 20;
    Position copy = pos;
    PvLine line{};
    int exact = 0;
    printed([&] { exact = alphaBeta(copy, 20, -INFINITE_SCORE, INFINITE_SCORE, 0, line); });
    ASSERT_LT(exact, -300);

    // 40 after one ply and far less after two: the window below opens fully.
    clearTables();
    lastScore = 40;
    int score = 0;
    std::string out = printed([&] { score = iterate(2, copy, line); });
    EXPECT_EQ(score, exact);
    EXPECT_NE(out.find("fail-low, alpha=-35.  Researching depth 2...\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("fail-high"), std::string::npos) << out;

    // Far more than the window above: re-searched up to the open bound.
    clearTables();
    setRoot(pos);
    lastScore = exact - 200;
    out = printed([&] { score = iterate(2, copy, line); });
    EXPECT_EQ(score, exact);
    EXPECT_NE(
        out.find("fail-high, beta=" + std::to_string(exact - 125) + ".  Researching depth 2...\n"),
        std::string::npos)
        << out;
    EXPECT_EQ(out.find("fail-low"), std::string::npos) << out;
    EXPECT_EQ(out.find("Problem"), std::string::npos) << out;
}

TEST_F(Search, PonderingPredictsTheReplyAndPrefixesItsLines) {
    // Black to move: the ponder search predicts Black's reply and then searches
    // for White; its thinking lines are comments for the interface.
    setRoot(fromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"));
    const Position before = mainBoard;
    ponderMode = 2;
    fixedDepth = 3;
    comptime = 100;
    const std::string out = printed([] { think(1); });
    EXPECT_TRUE(hasLine(out, "#  3 ")) << out;
    EXPECT_TRUE(hasLine(out, " 1 ")) << "the prediction is an ordinary one-ply search";
    EXPECT_EQ(ponderMode, 1);
    EXPECT_EQ(inPonder, 0);
    EXPECT_EQ(mainBoard.hashkey, before.hashkey) << "pondering plays nothing";
    EXPECT_EQ(out.find("move "), std::string::npos);
}

// The search itself announces and plays nothing: its lines reach the
// request's reporter, and its result names the move of the last line, the
// reply that line expects, and the limits it kept.
TEST_F(Search, ARequestIsAnsweredByTheResultAlone) {
    struct Collected : SearchReporter {
        std::vector<std::vector<Move>> lines;
        void rootLine(const SearchProgress& p) override {
            lines.emplace_back(p.line.moves, p.line.moves + p.line.count);
        }
    };
    struct Case {
        const char* what;
        int depth;
        uint64_t nodeLimit;
        const char* only;  // the one root move to search, or nullptr
        int searched;      // the depth searched, 0 when the limit is the nodes'
    } cases[] = {
        {"a depth limit", 4, 0, nullptr, 4},
        {"a node limit", 0, 5000, nullptr, 0},
        // A move to play that has no rival needs one iteration.
        {"one root move only", 3, 0, "a2a3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setRoot(fromFen(START_FEN));
        const Position before = mainBoard;
        Collected reporter;
        Move only[2] = {c.only ? legalMoveFromText(mainBoard, c.only) : 0, 0};
        SearchRequest request;
        request.mode = THINK_PLAY;
        request.depthLimit = c.depth;
        request.nodeLimit = c.nodeLimit;
        request.clock.timed = false;
        request.pollCap = 1023;
        request.searchMoves = only;
        request.reporter = &reporter;
        SearchResult result;
        const std::string out = printed([&] { result = search(request); });
        EXPECT_EQ(out.find("move "), std::string::npos) << out;
        EXPECT_EQ(out.find("\n 1 "), std::string::npos) << "no thinking lines of its own";
        EXPECT_EQ(mainBoard.hashkey, before.hashkey);
        EXPECT_EQ(mainBoard.gamePly, before.gamePly);
        ASSERT_FALSE(reporter.lines.empty());
        ASSERT_NE(result.best, 0u);
        ASSERT_GE(result.line.count, 2);
        EXPECT_EQ(result.best, result.line.moves[0]);
        EXPECT_EQ(result.reply, result.line.moves[1]);
        if (c.searched) {
            EXPECT_EQ(result.depth, c.searched);
        }
        // The limit is looked at every 1024 nodes.
        if (c.nodeLimit) {
            EXPECT_LT(result.nodes, c.nodeLimit + 1024);
        }
        if (c.only) {
            EXPECT_EQ(result.best, only[0]);
        }
        EXPECT_EQ(inSearch, 0);
    }
}

TEST_F(Search, DeepLinesStayInsideTheirStorage) {
    // Far below the root a full-width node only evaluates.
    const Position start = fromFen(START_FEN);
    Position pos = start;
    PvLine line{};
    line.count = 5;
    rootDepth = 200;
    ply = MAX_FULL_WIDTH_PLY;
    nodes = 0;
    EXPECT_EQ(alphaBeta(pos, 100, -INFINITE_SCORE, INFINITE_SCORE, 0, line), evaluate(start, 100));
    EXPECT_EQ(nodes, 0u);
    EXPECT_EQ(line.count, 0);
    ply = 0;

    // Killer plies past the table neither read nor write a killer.
    killerPly = KILLER_SLOTS + 5;
    pos = start;
    rootDepth = 100;
    alphaBeta(pos, 40, -INFINITE_SCORE, INFINITE_SCORE, 0, line);
    for (Move k : killers) EXPECT_EQ(k, 0u);
    killerPly = 0;

    // A line is cut at its capacity.
    PvLine rest{};
    rest.count = PV_CAPACITY;
    for (int i = 0; i < PV_CAPACITY; ++i) rest.moves[i] = Move(i + 1);
    extendLine(line, Move(999), rest);
    EXPECT_EQ(line.count, PV_CAPACITY);
    EXPECT_EQ(line.moves[0], Move(999));
    EXPECT_EQ(line.moves[PV_CAPACITY - 1], Move(PV_CAPACITY - 1));
}

TEST_F(Search, ThinkingAndKibitzLines) {
    const Move e2e4 = makeMoveWord(squareOf("e2"), W_PAWN, squareOf("e4"), 0);
    const Move e7e5 = makeMoveWord(squareOf("e7"), B_PAWN, squareOf("e5"), 0);
    PvLine line{};
    line.count = 2;
    line.moves[0] = e2e4;
    line.moves[1] = e7e5;
    PvLine empty{};
    struct Case {
        int depth, score;
        double elapsed;
        uint64_t nodes;
        const PvLine* line;
        const char* text;
    } cases[] = {
        {5, 23, 1.234, 45678, &line, " 5     23     123      45678 e2e4 e7e5 \n"},
        {12, -350, 0.0, 7, &empty, "12   -350       0          7 \n"},
        {3, 0, 61.5, 12345678901ULL, &line, " 3      0    6150 12345678901 e2e4 e7e5 \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed([&] { printThinking(c.depth, c.score, c.elapsed, c.nodes, *c.line); }),
                  c.text);
    EXPECT_EQ(printed([&] { printKibitz(9, -15, 12.5, 3000000, line); }),
              "tellics kibitz ply= 9 score=-15 time=1250 nodes=3000000  NPS=240000 e2e4 e7e5 \n");
}
