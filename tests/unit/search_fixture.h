// Shared set-up for the evaluation and search tests: the engine's tables and
// state, a small transposition table, positions from FEN text and their
// colour-mirrored twins.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>

#include "board/position.h"
#include "moves/moves.h"
#include "search/search.h"
#include "shell/engine_state.h"

class SearchTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        initMoveTables();
        if (!trantable) allocateTable(1 << 16);
        // The search polls standard input; an empty pipe that stays open keeps
        // it quiet however the tests were started.
        static bool quiet = false;
        int fds[2];
        if (!quiet && pipe(fds) == 0 && dup2(fds[0], 0) == 0) quiet = true;
    }
    void SetUp() override {
        // The game state as at start-up (resetGameState), then the search's own.
        testing::internal::CaptureStdout();
        setStateDefaults();
        testing::internal::GetCapturedStdout();
        clearTables();
        ply = 0;
        killerPly = 0;
        searchError = 0;
        endSearch = SEARCH_RUNS;
    }
};

// Runs f with standard output captured and returns what it printed.
template <typename F>
std::string printed(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A position read from FEN text (the reader's messages are swallowed).
inline Position fromFen(const std::string& fen) {
    Position pos{};
    testing::internal::CaptureStdout();
    readFen(fen.c_str(), pos);
    testing::internal::GetCapturedStdout();
    return pos;
}

// The colour-mirrored twin of a FEN: ranks turned upside down, colours swapped,
// the other side to move, castling rights and the en-passant square mirrored.
inline std::string mirrorFen(const std::string& fen) {
    std::istringstream in(fen);
    std::string board, side, castling = "-", ep = "-";
    in >> board >> side >> castling >> ep;
    std::string ranks[8];
    int r = 0;
    for (char c : board) {
        if (c == '/') {
            ++r;
            continue;
        }
        ranks[r] += std::isalpha(static_cast<unsigned char>(c))
                        ? char(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                           : std::toupper(c))
                        : c;
    }
    std::string out;
    for (int i = 7; i >= 0; --i) out += ranks[i] + (i ? "/" : "");
    out += side == "w" ? " b " : " w ";
    std::string rights;
    for (char c : std::string("KQkq"))
        if (castling.find(char(std::isupper(c) ? std::tolower(c) : std::toupper(c))) !=
            std::string::npos)
            rights += c;
    out += rights.empty() ? "-" : rights;
    if (ep.size() == 2) ep[1] = char('1' + ('8' - ep[1]));
    out += " " + ep;
    return out;
}

// The square mirrored across the middle of the board (same file, rank 9 - rank).
inline int mirrorSquare(int s) {
    return s ^ 56;
}

inline int squareOf(const char* name) {
    return 8 * (name[1] - '1') + ('h' - name[0]);
}

// The legal move of pos with the given coordinate text ("e2e4", "e7e8q"); 0 if none.
inline Move findMove(const Position& pos, const std::string& text) {
    Move list[MOVE_LIST_SIZE];
    genLegalMoves(pos, list);
    for (int i = 0; list[i]; ++i) {
        char buf[6];
        moveToText(buf, list[i]);
        if (text == buf) return list[i];
    }
    return 0;
}
