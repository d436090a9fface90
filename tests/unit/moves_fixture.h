// Shared helpers for the move machinery tests: positions from FEN text, move
// lists as coordinate text, captured console output.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "moves/moves.h"
#include "search/search.h"
#include "shell/engine_state.h"

namespace movetest {

class MovesTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { initMoveTables(); }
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

// A generated list, as the engine keeps it: a fixed array and a count.
struct MoveList {
    Move moves[MOVE_LIST_SIZE];
    int count = 0;
    const Move* begin() const { return moves; }
    const Move* end() const { return moves + count; }
    Move operator[](int i) const { return moves[i]; }
};

inline MoveList legalMoves(const Position& pos) {
    MoveList list;
    list.count = genLegalMoves(pos, list.moves);
    return list;
}

inline MoveList pseudoMoves(const Position& pos) {
    MoveList list;
    list.count = genPseudoMoves(pos, list.moves);
    return list;
}

// The moves as coordinate text, separated by blanks.
template <typename Moves>
std::string line(const Moves& moves) {
    std::string out;
    for (Move m : moves) {
        if (!out.empty()) out += ' ';
        out += text(m);
    }
    return out;
}

inline bool contains(const std::string& movesLine, const std::string& move) {
    return (" " + movesLine + " ").find(" " + move + " ") != std::string::npos;
}

inline std::string legalLine(const std::string& fen) {
    return line(legalMoves(fromFen(fen)));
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

// The lines of perft_public.epd: the four FEN fields, then ";D<depth> <count>".
struct SuiteLine {
    std::string fen;
    std::vector<std::pair<int, uint64_t>> counts;  // depth, leaves
};
inline std::vector<SuiteLine> perftSuite() {
    std::vector<SuiteLine> suite;
    std::ifstream in(std::string(SKARVEL_FIXTURES) + "/perft_public.epd");
    std::string text;
    while (std::getline(in, text)) {
        const size_t semi = text.find(';');
        if (semi == std::string::npos) continue;
        SuiteLine entry;
        entry.fen = text.substr(0, semi);
        std::istringstream fields(text.substr(semi));
        std::string tag;
        uint64_t count;
        while (fields >> tag >> count) entry.counts.push_back({std::stoi(tag.substr(2)), count});
        suite.push_back(entry);
    }
    return suite;
}

}  // namespace movetest
