// Shared helpers for the move machinery tests: positions from FEN text, move
// lists as coordinate text, captured console output.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "moves/moves.h"
#include "search/search.h"
#include "shell/engine_state.h"

namespace movetest {

class MovesTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { initTables(); }
};

inline int sq(const char* name) {
    return 8 * (name[1] - '1') + ('h' - name[0]);
}

template <typename F>
std::string consoleOf(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A position from FEN text (the reader's messages are swallowed), game ply 0.
inline Position fromFen(const std::string& fen) {
    Position pos{};
    consoleOf([&] { readFen(fen.c_str(), pos); });
    pos.gamePly = 0;
    return pos;
}

inline std::string text(Move m) {
    char buf[6];
    moveToText(buf, m);
    return buf;
}

inline std::vector<Move> legalMoves(const Position& pos) {
    Move list[MOVE_LIST_SIZE];
    const int n = genLegalMoves(pos, list);
    return std::vector<Move>(list, list + n);
}

inline std::vector<std::string> texts(const std::vector<Move>& moves) {
    std::vector<std::string> out;
    for (Move m : moves) out.push_back(text(m));
    return out;
}

inline std::vector<std::string> legalTexts(const std::string& fen) {
    return texts(legalMoves(fromFen(fen)));
}

inline bool contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& s : list)
        if (s == item) return true;
    return false;
}

// The legal move of pos with this coordinate text (0 when there is none).
inline Move findMove(const Position& pos, const std::string& move) {
    for (Move m : legalMoves(pos))
        if (text(m) == move) return m;
    return 0;
}

// Every field of two positions, gamePly included.
inline bool sameFields(const Position& a, const Position& b) {
    return memcmp(&a, &b, sizeof(Position)) == 0;
}

}  // namespace movetest
