// The engine's odd-looking diagnostic lines ("not sure what happened1",
// "in Spot J2", the line of X's and the like) are matched by interfaces and
// log readers as they stand. Each is provoked here and compared byte for byte,
// so a tidy-up that rewords one fails.
//
// Only the game-file conversion's "XXX" mark can be met from the command line.
// The others answer move words that no generator makes (a piece code that is
// not a piece, a promotion without its piece), a root window that iterative
// deepening never opens, or history counters that only a very long search
// fills; those cases hand the routine such a word, window or counter.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "search_fixture.h"
#include "tools/tools.h"

namespace {

constexpr int ONE_PLY = 10;
constexpr uint32_t HISTORY_FULL = 4222333;  // the counters' ceiling: one more credit overflows

class FixedDiagnostics : public SearchTest {};

// A position from FEN text, read while the console is already being captured.
Position positionOf(const char* fen) {
    Position pos{};
    readFen(fen, pos);
    return pos;
}

// Makes the word on the position given by FEN, then takes it back.
void makeAndUnmake(const char* fen, Move word) {
    Position pos = positionOf(fen);
    makeMove(pos, word);
    unmakeMove(pos, word);
}

// The game board set to fen, its legal moves as the root moves, the search's
// clock started.
void rootAt(const char* fen) {
    mainBoard = positionOf(fen);
    startTime = readClock();
    Move list[MOVE_LIST_SIZE];
    const int n = genLegalMoves(mainBoard, list);
    for (int i = 0; i < n; ++i) rootMoves[i] = list[i];
    rootMoves[n] = 0;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(FixedDiagnostics, EachTextIsPrintedAsItStands) {
    const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
    struct Case {
        const char* what;
        std::function<void()> provoke;
        // Texts expected on stdout, in this order; "{nodes}" stands for the
        // node count after the provocation.
        std::vector<std::string> texts;
    } cases[] = {
        {"a zero word made and taken back",
         [&] { makeAndUnmake(start, 0); },
         {"XXXXXXXXXXXXXXXXXXXXXXXXXXXX nodes 4242, \n",
          "Error (not sure what happened1. piece=0, nodes=4242)\n", "After PrintMove.\n",
          "FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
          "Error (not sure what happened3. piece=0)\n"}},
        {"a white pawn reaching the last rank without its new piece",
         [] {
             makeAndUnmake("k7/4P3/8/8/8/8/8/K7 w - -",
                           makeMoveWord(squareOf("e7"), W_PAWN, squareOf("e8"), EMPTY));
         },
         {"Error(promotion): Special _ not recognized.\n",
          "Error(unpromotion): Special3 1 not recognized.\n"}},
        {"a black pawn promoting to a king",
         [] {
             makeAndUnmake("k7/8/8/8/8/8/4p3/K7 b - -",
                           makeMoveWord(squareOf("e2"), B_PAWN, squareOf("e1"), EMPTY, W_KING));
         },
         {"Error(promotion): Special2 3 not recognized.\n",
          "Error(promotion2): Special4 17 not recognized.\n"}},
        {"a capture of a code that is not a piece",
         [&] { makeAndUnmake(start, makeMoveWord(squareOf("g1"), W_KNIGHT, squareOf("f3"), 4)); },
         {"Error (not sure what happened2. piece=4)\n", "#Move: (2)g1f3(4), special=15\n",
          "Error (not sure what happened4. piece=4)\n"}},
        {"a broken root move unwinding to the driver",
         [] {
             rootAt("k7/8/8/8/8/8/8/K7 w - -");
             rootMoves[0] = makeMoveWord(squareOf("a1"), 4, squareOf("a2"), EMPTY);
             rootMoves[1] = 0;
             PvLine line{};
             iterate(1, mainBoard, line);
         },
         {"Error (not sure what happened1. piece=4, nodes=0)\n",
          "Search ErrorS tracing back to depth 10.\n", "Search ErrorU back at root.\n"}},
        {"no root move of the first iteration reaching alpha",
         [] {
             rootAt("k7/8/8/8/8/8/8/K7 w - -");
             rootDepth = ONE_PLY;
             inSearch = 1;
             PvLine line{};
             alphaBeta(mainBoard, ONE_PLY, 30000, 30001, 0, line);
         },
         {"in Spot J2; depth 10  alpha 30000  beta 30001  hashf 1  best 299:\n",
          "inSearch=1 endSearch=0 inPonder=0\n", "ErrorJ: best=299 movenum=3\n"}},
        {"the history counters overflowing at the end of the root's list",
         [] {
             rootAt("k7/8/8/8/8/8/8/K7 w - -");
             for (auto& row : history)
                 for (uint32_t& counter : row) counter = HISTORY_FULL;
             PvLine line{};
             iterate(1, mainBoard, line);
         },
         {"hist2 overflow n={nodes}\n"}},
        {"a game file with a move that cannot be played",
         [] {
             const auto file = std::filesystem::temp_directory_path() / "skarvel-fixed-texts.pgn";
             std::ofstream(file) << "[Event \"x\"]\n1. e4 e5 2. Ke3 Nc6\n";
             convertGameFile(file.string().c_str());
             std::filesystem::remove(file);
             std::filesystem::remove(file.string() + ".txt");
         },
         {"XXXKe3/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nodes = 4242;
        ply = 0;
        searchError = 0;
        endSearch = 0;
        inSearch = 0;
        const std::string out = printed(c.provoke);
        size_t from = 0;
        for (const std::string& text : c.texts) {
            const std::string expected = replaced(text, "{nodes}", std::to_string(nodes));
            const size_t at = out.find(expected, from);
            ASSERT_NE(at, std::string::npos) << "missing " << expected << "in\n" << out;
            from = at + expected.size();
        }
    }
    searchError = 0;
    ply = 0;
}

}  // namespace
